#pragma once
// The 21 parameter pairs the measurement chart can show, each derived from the
// raw impedance magnitude and phase.

#include <array>
#include <optional>
#include <string_view>

struct ParameterPair {
    std::string_view ListText;     // entry of the parameter list
    std::string_view Command;      // analyzer command selecting it
    std::string_view NameA, UnitA; // series 1, left axis
    std::string_view NameB, UnitB; // series 2, right axis
};

constexpr int kParameterCount = 21;
extern const std::array<ParameterPair, kParameterCount> kParameterPairs;

// The row of a parameter index 1..21 (indices outside are clamped).
const ParameterPair& ParameterRow(int paramIndex);

// Axis title "name [unit]".
std::string AxisTitle(std::string_view name, std::string_view unit);

struct DerivedPoint {
    double A;
    double B;
};

// Derives the displayed pair of row `paramIndex` at frequency fKHz from the
// raw |Z| (Ohm) and theta (degrees). Sine and cosine come from the raw theta;
// then a raw |Z| or theta of exactly 0 is replaced by 1e-300 in place (the
// caller stores it back), and every working value that is exactly 0 counts as
// 1e-300, so nothing divides by zero.
// Row 21 gives nothing when the electrode area is not above 0.
std::optional<DerivedPoint> DeriveParameter(int paramIndex, double fKHz, double& z, double& thetaDeg,
                                            double distanceMM, double areaMM2);
