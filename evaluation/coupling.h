#pragma once
// Coupling factors and mechanical quality from resonance and antiresonance.

#include <optional>
#include <string_view>

// The vibration modes of the mode list, in its order.
enum class VibrationMode { k31 = 0, k33 = 1, kt = 2, k15 = 3, kp = 4 };

// The mode list's item text and the caption of the result beside it.
struct ModeTexts {
    std::string_view Item;
    std::string_view Caption;
};
ModeTexts ModeText(VibrationMode mode);

struct CouplingResult {
    double FMinKHz = 0; // the lower of the two frequencies
    double FMaxKHz = 0; // the higher
    double KEffPercent = 0;
    // Empty when the mode's formula has no real solution for this ratio of
    // the frequencies (a negative number under the square root).
    std::optional<double> KModePercent;
    double QMech = 0;
};

// keff = sqrt(1 - (fL/fH)^2); the mode's coupling factor; Q(mech) =
// 1 / (2 pi fL |Z|min C (1 - (fL/fH)^2)) with f in kHz, |Z| in Ohm and C in
// nF, 0 when that product is 0. fA and fB in either order, not equal.
CouplingResult Couple(double fA, double fB, VibrationMode mode, double zMinOhm, double capacitanceNF);

// The mode's coupling factor alone (0..1), empty outside its domain.
std::optional<double> ModeCouplingFactor(double fL, double fH, VibrationMode mode);
