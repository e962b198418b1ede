#pragma once
// The evaluation of a whole measurement chart without the window, as the
// window's "Coupling Factor" button and the opening of a diagram do it: the
// spot values from the spot point, the resonance search inside the shown
// window, coupling factors and Q(mech).

#include "evaluation/coupling.h"
#include "evaluation/resonance.h"
#include "evaluation/spot.h"

#include <optional>
#include <stdexcept>

class ChartModel;

// A refusal, with the window's text ("No Data!", ...).
class EvaluationRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The refusals of a resonance search before anything is computed from it:
// "No measured point inside the window!" when no point lies inside, "Max|Z|
// must be higher than Min|Z|!" when the maximum lies below the minimum. The
// window's "Coupling Factor" and EvaluateChart both refuse through it.
void RefuseUnusableSearch(const MinMaxSearch& search);

// The resonance search in series 1 (|Z|) between fromKHz and toKHz, as
// EvaluateChart and the window's "Coupling Factor" run it.
MinMaxSearch SearchChart(const ChartModel& chart, double fromKHz, double toKHz);

// keff, the mode's coupling factor and Q(mech) from a usable search (see
// RefuseUnusableSearch): f(max) and f(min) with |Z|min at f(min).
CouplingResult CoupleSearch(const MinMaxSearch& search, VibrationMode mode, double capacitanceNF);

struct ChartEvaluationRequest {
    std::optional<double> FromKHz; // the window; the chart's x axis unless given
    std::optional<double> ToKHz;
    VibrationMode Mode = VibrationMode::kt;
    double SpotKHz = 1;
    std::optional<double> DistanceMM; // both for the permittivity
    std::optional<double> AreaMM2;
};

struct ChartEvaluation {
    double FromKHz = 0;
    double ToKHz = 0;
    MinMaxSearch Search;
    CouplingResult Coupling;
    std::optional<SpotValues> Spot;
    std::optional<double> PermittivityRel;
};

// Series 1 (|Z|) and 2 (theta) of the chart. Throws EvaluationRefused.
ChartEvaluation EvaluateChart(const ChartModel& chart, const ChartEvaluationRequest& request);
