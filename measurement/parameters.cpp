/*
 * Holds the table of displayable pairs and computes a chosen pair from one raw point. The table's
 * order and the switch in DeriveParameter are tied: index n means row n - 1 and case n, so neither
 * can be reordered alone. ParameterRow and DeriveParameter clamp the index alike, so titles and
 * values belong to the same pair even for an index outside the range.
 */
#include "measurement/parameters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

// Rows 1 and 21 share one command, since permittivity is calculated here from |Z| and theta. A
// command therefore does not identify a row.
const std::array<ParameterPair, kParameterCount> kParameterPairs = {{
    {"|Z| - theta", "MEAS IMPH", "|Z|", "Ohm", "theta", "°"},
    {"Rs - X", "MEAS IRIM", "Rs", "Ohm", "X", "Ohm"},
    {"Ls - Rs", "MEAS LSR", "Ls", "H", "Rs", "Ohm"},
    {"Ls - Q", "MEAS LSQ", "Ls", "H", "Q", ""},
    {"Cs - Rs", "MEAS CSR", "Cs", "F", "Rs", "Ohm"},
    {"Cs - Q", "MEAS CSQ", "Cs", "F", "Q", ""},
    {"Cs - D", "MEAS CSD", "Cs", "F", "D", ""},
    {"|Y| - -theta", "MEAS AMPH", "|Y|", "S", "theta", "°"},
    {"G - B", "MEAS ARIM", "G", "S", "B", "S"},
    {"Lp - G", "MEAS LPG", "Lp", "H", "G", "S"},
    {"Lp - Q", "MEAS LPQ", "Lp", "H", "Q", ""},
    {"Cp - G", "MEAS CPG", "Cp", "F", "G", "S"},
    {"Cp - Q", "MEAS CPQ", "Cp", "F", "Q", ""},
    {"Cp - D", "MEAS CPD", "Cp", "F", "D", ""},
    {"|Z| - Ls", "MEAS IMLS", "|Z|", "Ohm", "Ls", "H"},
    {"|Z| - Cs", "MEAS IMCS", "|Z|", "Ohm", "Cs", "F"},
    {"|Z| - Lp", "MEAS IMLP", "|Z|", "Ohm", "Lp", "H"},
    {"|Z| - Cp", "MEAS IMCP", "|Z|", "Ohm", "Cp", "F"},
    {"Lp - Rp", "MEAS LPR", "Lp", "H", "Rp", "Ohm"},
    {"Cp - Rp", "MEAS CPR", "Cp", "F", "Rp", "Ohm"},
    {"eps' - eps''", "MEAS IMPH", "eps'", "", "eps''", ""},
}};

const ParameterPair& ParameterRow(int paramIndex) {
    // Index 0 gives the first row and index 30 the last one.
    return kParameterPairs[std::clamp(paramIndex, 1, kParameterCount) - 1];
}

std::string AxisTitle(std::string_view name, std::string_view unit) {
    return std::string(name) + " [" + std::string(unit) + "]";
}

std::optional<DerivedPoint> DeriveParameter(int paramIndex, double fKHz, double& z, double& thetaDeg,
                                            double d, double ar) {
    constexpr double kTiny = 1e-300;
    // Vacuum permittivity in F/mm, to go with a distance in mm and an area in square mm.
    constexpr double e0 = 8.85e-15;
    // sine and cosine of the raw theta; only then are exact zeros stored back
    // as 1e-300 (so theta 0 gives S = 1e-300, not the sine of 1e-300 degrees)
    const double rad = thetaDeg * std::numbers::pi / 180;
    if (z == 0) z = kTiny;
    if (thetaDeg == 0) thetaDeg = kTiny;
    // Catches exact zeros only, a negative zero included. The cosine of 90 degrees comes out near
    // 6e-17 and passes unchanged, so a quotient by it is huge but finite.
    auto nz = [](double v) { return v == 0 ? kTiny : v; };
    const double S = nz(std::sin(rad));
    const double C = nz(std::cos(rad));
    // The factor 1000 turns kHz into Hz: 1 kHz gives about 6283 rad/s.
    const double w = nz(2 * std::numbers::pi * 1000 * fKHz);
    const double Z = nz(z);
    const double theta = thetaDeg;

    // The signs follow the phase: a positive theta gives positive inductances and negative
    // capacitances, a negative theta the reverse. For 100 Ohm at -30 degrees and 1 kHz, S is -0.5,
    // so cs is about 3.18e-6 F and cp about 7.96e-7 F.
    const double ls = Z * S / w;        // series inductance
    const double cs = -1 / (w * Z * S); // series capacitance
    const double lp = Z / S / w;        // parallel inductance
    const double cp = -S / (w * Z);     // parallel capacitance
    switch (std::clamp(paramIndex, 1, kParameterCount)) {
    case 1:
        return DerivedPoint{Z, theta};
    case 2:
        return DerivedPoint{Z * C, Z * S};
    case 3:
        return DerivedPoint{ls, Z * C};
    case 4:
        // Q and D are ratios of magnitudes; the sign of the phase shows only in the inductance or
        // capacitance beside them.
        return DerivedPoint{ls, std::fabs(S / C)};
    case 5:
        return DerivedPoint{cs, Z * C};
    case 6:
        return DerivedPoint{cs, std::fabs(S / C)};
    case 7:
        return DerivedPoint{cs, std::fabs(C / S)};
    case 8:
        return DerivedPoint{1 / Z, -theta};
    case 9:
        // The conductance is shown without its sign, while the susceptance keeps its own: negative
        // for a positive theta.
        return DerivedPoint{std::fabs(C / Z), -S / Z};
    case 10:
        return DerivedPoint{lp, std::fabs(C / Z)};
    case 11:
        return DerivedPoint{lp, std::fabs(S / C)};
    case 12:
        return DerivedPoint{cp, std::fabs(C / Z)};
    case 13:
        return DerivedPoint{cp, std::fabs(S / C)};
    case 14:
        return DerivedPoint{cp, std::fabs(C / S)};
    case 15:
        return DerivedPoint{Z, ls};
    case 16:
        return DerivedPoint{Z, cs};
    case 17:
        return DerivedPoint{Z, lp};
    case 18:
        return DerivedPoint{Z, cp};
    case 19:
        // Parallel resistance, the inverse of the conductance but with its sign kept: 100 Ohm at
        // 60 degrees gives 200 Ohm.
        return DerivedPoint{lp, Z / C};
    case 20:
        return DerivedPoint{cp, Z / C};
    default: // 21: relative permittivity, real and imaginary part
        // Written as a negation so that a NaN area is refused too, which a test for "0 or less"
        // would let through.
        if (!(ar > 0)) return std::nullopt;
        return DerivedPoint{-S * d / ((S * S + C) * e0 * Z * ar * w), C * d / (e0 * Z * ar * w)};
    }
}
