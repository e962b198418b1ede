#pragma once
// What the material constants take from one measured resonator: its series
// and parallel resonance (from the equivalent-circuit fit when it converges,
// else f(min) and f(max) of the resonance search), the free capacitance and
// loss tangent at the spot frequency, Q(mech), and for a disc the series
// frequency of its first radial overtone when the spectrum holds it.

#include "evaluation/materialconstants.h"

#include <optional>
#include <string>
#include <string_view>

struct Measurement;

struct ResonatorWindow {
    std::optional<double> FromKHz; // the window searched; the whole spectrum unless given
    std::optional<double> ToKHz;
    double SpotKHz = 1; // where a diagram's spot point is looked for
};

enum class FrequencySource { Fit, MinMax };
std::string_view FrequencySourceName(FrequencySource source); // "fit", "fmin/fmax"

struct ResonatorMeasurement {
    double FromKHz = 0; // the window searched
    double ToKHz = 0;
    double FsHz = 0;
    double FpHz = 0;
    FrequencySource Source = FrequencySource::MinMax;
    std::string FitProblem; // why the fit was not taken; empty with the fit
    double SpotHz = 0;
    std::optional<double> CapacitanceF; // empty without a spot point
    std::optional<double> TanDelta;
    std::optional<double> QMech; // the fit's, else from |Z|min and C
    std::optional<double> OvertoneHz;
};

// A fit whose admittance is off the measured one by more than this (rms,
// relative) is not taken.
inline constexpr double kResonatorFitMaxRms = 0.1;

// The resonance search and the fit in the measurement's spectrum, the spot
// values from its spot reading. Throws EvaluationRefused as the evaluation of
// a measurement does.
ResonatorMeasurement MeasureResonator(const Measurement& measured, ResonatorShape shape,
                                      const ResonatorWindow& window);

// The input of ComputeResonatorConstants from a measurement; the caller adds
// dimensions, density and what is given.
ResonatorInput InputFromMeasurement(const ResonatorMeasurement& m, ResonatorShape shape);
