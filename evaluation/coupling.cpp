/*
 * Computes coupling factors and mechanical quality from a pair of resonance frequencies. Couple
 * sorts the pair, forms keff, asks ModeCouplingFactor for the mode's own factor and scales both to
 * percent. ModeCouplingFactor expects the lower frequency first, both above 0.
 */
#include "evaluation/coupling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ModeTexts ModeText(VibrationMode mode) {
    switch (mode) {
    case VibrationMode::k31:
        return {"k31 - Transversal Mode", "k31      [%]"};
    case VibrationMode::k33:
        return {"k33 - Longitudinal Mode", "k33      [%]"};
    case VibrationMode::kt:
        return {"kt  - Thickness Mode", "kt        [%]"};
    case VibrationMode::k15:
        return {"k15 - Shear Mode", "k15      [%]"};
    case VibrationMode::kp:
        break;
    }
    return {"kp  - Planar Mode", "kp        [%]"};
}

std::optional<double> ModeCouplingFactor(double fL, double fH, VibrationMode mode) {
    constexpr double pi = std::numbers::pi;
    double radicand = 0;
    switch (mode) {
    case VibrationMode::k31: { // k^2 / (1 - k^2) = (pi/2)(fH/fL) tan((pi/2)(fH - fL)/fL)
        const double y = pi / 2 * (fH / fL);
        // With y = (pi/2)(fH/fL) the tangent above equals -cot(y), and solving for k^2 gives 1 /
        // (1 - tan(y)/y).
        radicand = 1 / (1 - std::sin(y) / std::cos(y) / y);
        break;
    }
    case VibrationMode::k33:
    case VibrationMode::kt:
    case VibrationMode::k15: { // k^2 = (pi/2)(fL/fH) tan((pi/2)(fH - fL)/fH)
        const double z = pi / 2 * (fL / fH);
        // The tangent above equals cot(z): for fL/fH = 0.9, z is 1.4137 and k^2 about 0.224, so k
        // is about 0.473.
        radicand = z * std::cos(z) / std::sin(z);
        break;
    }
    case VibrationMode::kp: { // planar, with the constant 2.51
        const double d = fH / fL - 1;
        // For fH/fL = 1.1, d is 0.1 and k^2 = 0.251 - 0.01 = 0.241; beyond d = 2.51 it turns
        // negative.
        radicand = 2.51 * d - d * d;
        break;
    }
    }
    // The negated test also catches NaN, which a plain "radicand < 0" would let through.
    if (!(radicand >= 0) || std::isinf(radicand)) return std::nullopt;
    return std::sqrt(radicand);
}

CouplingResult Couple(double fA, double fB, VibrationMode mode, double zMinOhm, double capacitanceNF) {
    CouplingResult r;
    r.FMinKHz = std::min(fA, fB);
    r.FMaxKHz = std::max(fA, fB);
    const double fL = r.FMinKHz, fH = r.FMaxKHz;
    const double ratio2 = 1 - (fL / fH) * (fL / fH);
    r.KEffPercent = 100 * std::sqrt(ratio2);
    if (const auto k = ModeCouplingFactor(fL, fH, mode)) r.KModePercent = 100 * *k;
    // The factor 1e-6 joins kHz (1e3) and nF (1e-9).
    const double g = ratio2 * 2 * std::numbers::pi * zMinOhm * capacitanceNF * fL * 1e-6;
    r.QMech = g != 0 ? 1 / g : 0;
    return r;
}
