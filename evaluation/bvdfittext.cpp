/*
 * Turns a finished circuit fit into captioned lines of text. FitLines scales the SI values to the
 * units named in the captions and picks the digits, and FitText puts a heading with the window
 * above the same lines, so both give the same numbers. Floating-point values pass a finiteness
 * check on the way, and a missing or non-finite one reads "---".
 */
#include "evaluation/bvdfittext.h"

#include "base/misc.h"

#include <algorithm>
#include <cmath>

std::string FormatSignificant(double value, int significant) {
    if (!std::isfinite(value)) return "---";
    // The decimal exponent sets the decimals: 0.01234 with 5 digits has magnitude -2 and gets 6
    // decimals, "0.012340". Zero has no logarithm and counts as magnitude 0.
    const int magnitude = value != 0 ? static_cast<int>(std::floor(std::log10(std::abs(value)))) : 0;
    // The lower clamp keeps large numbers whole: 123456 with 5 digits would need -1 decimals and
    // gets 0, so its integer digits are not rounded away.
    return FormatFixed(1, std::clamp(significant - 1 - magnitude, 0, 15), value);
}

namespace {

std::string Fixed(double value, int decimals) {
    return std::isfinite(value) ? FormatFixed(1, decimals, value) : "---";
}

std::string Optional(const std::optional<double>& value, int decimals) {
    return value ? Fixed(*value, decimals) : "---";
}

std::string ModeName(VibrationMode mode) {
    const std::string_view item = ModeText(mode).Item;
    // Cuts the list text at its first blank, so "k31 - Transversal Mode" gives "k31"; this relies
    // on ModeText starting each item with the short name.
    return std::string(item.substr(0, item.find(' ')));
}

} // namespace

std::vector<FitLine> FitLines(const BvdFit& fit, VibrationMode mode, double poisson) {
    const BvdCircuit& c = fit.Circuit;
    std::vector<FitLine> lines = {
        {"R1 [Ohm]", FormatSignificant(c.R1, 5)},
        {"L1 [mH]", FormatSignificant(c.L1 * 1e3, 5)},
        {"C1 [pF]", FormatSignificant(c.C1 * 1e12, 5)},
        {"C0 [nF]", FormatSignificant(c.C0 * 1e9, 5)},
        // a loss-free C0 fits to a tiny value of either sign: no "-0.0"
        {"tan delta of C0 [1e-4]", Fixed(std::abs(c.TanDelta * 1e4) < 0.05 ? 0.0 : c.TanDelta * 1e4, 1)},
        {"fs [kHz]", Fixed(fit.FsKHz, 4)},
        {"fp [kHz]", Fixed(fit.FpKHz, 4)},
        {"fm, |Z| min [kHz]", Fixed(fit.FmKHz, 4)},
        {"fn, |Z| max [kHz]", Fixed(fit.FnKHz, 4)},
        {"|Z| at fm [Ohm]", FormatSignificant(fit.ZmOhm, 5)},
        {"|Z| at fn [Ohm]", FormatSignificant(fit.ZnOhm, 5)},
        {"Qm (circuit)", Fixed(fit.QmModel, 0)},
        {"Qm (3 dB bandwidth)", Optional(fit.QmBandwidth, 0)},
        {"keff [%]", Fixed(fit.KEffPercent, 2)},
    };
    // BvdFit does not record its mode, so the caller must pass the mode and Poisson ratio the fit
    // was made with, or the captions will not match KModePercent.
    if (mode == VibrationMode::kp) {
        lines.push_back({"kp, Poisson ratio " + Fixed(poisson, 3) + " [%]", Optional(fit.KModePercent, 2)});
        lines.push_back({"kp, 2.51 approximation [%]", Optional(fit.KpApproxPercent, 2)});
    } else {
        lines.push_back({ModeName(mode) + " [%]", Optional(fit.KModePercent, 2)});
    }
    lines.push_back({"relative rms residual [%]", Fixed(100 * fit.RelativeRms, 3)});
    lines.push_back({"points", FormatInt(fit.Points)});
    return lines;
}

std::string FitText(const BvdFit& fit, VibrationMode mode, double poisson, double fromKHz, double toKHz) {
    std::string text = "Equivalent circuit C0 || (R1 L1 C1), fitted from " + Fixed(fromKHz, 3) + " to " +
                       Fixed(toKHz, 3) + " kHz\n";
    for (const FitLine& line : FitLines(fit, mode, poisson))
        text += line.Caption + "\t" + line.Value + "\n";
    return text;
}
