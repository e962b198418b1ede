#pragma once
// The evaluation of a whole measurement chart without the window, as the
// window's "Coupling Factor" button and the opening of a diagram do it: the
// spot values from the spot point, the resonance search inside the shown
// window, coupling factors and Q(mech).

#include "evaluation/coupling.h"
#include "evaluation/resonance.h"
#include "evaluation/spot.h"

#include <functional>
#include <optional>
#include <stdexcept>

class ChartModel;

// A refusal, with the window's text ("No Data!", ...).
class EvaluationRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The refusals of a resonance search before anything is computed from it:
// "No measured point inside the window!" when no point lies inside, "Max|Z|
// must be higher than Min|Z|!" when the maximum lies below the minimum.
// SearchChartWindow refuses through it.
void RefuseUnusableSearch(const MinMaxSearch& search);

// The resonance search in series 1 (|Z|) between fromKHz and toKHz, as
// SearchChartWindow and the window's getminmax run it.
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

// The spot values from the chart's point at the request's spot frequency
// (none without one) and, with both dimensions, the permittivity: what the
// window computes when it opens a diagram, whether a resonance is found or not.
struct SpotEvaluation {
    std::optional<SpotValues> Spot;
    std::optional<double> PermittivityRel;
};
SpotEvaluation EvaluateSpot(const ChartModel& chart, const ChartEvaluationRequest& request);

// Series 1 (|Z|) and 2 (theta) of the chart. Throws EvaluationRefused.
ChartEvaluation EvaluateChart(const ChartModel& chart, const ChartEvaluationRequest& request);

// What a caller makes of a resonance search before its refusals: the window
// asks for more points when few lie between f(min) and f(max).
enum class SearchAnswer {
    Use,         // go on with this search
    SearchAgain, // the chart has changed (more points were read): search the window again
    End,         // the evaluation ends here, without a refusal
};
using SearchCheck = std::function<SearchAnswer(const MinMaxSearch&)>;

struct ChartSearch {
    double FromKHz = 0;
    double ToKHz = 0;
    MinMaxSearch Search; // usable (see RefuseUnusableSearch)
};

// The search part of EvaluateChart: "No Data!" for a chart without points in
// series 1, the window (the request's, or the chart's x axis), the resonance
// search in it with the check after each search, and the search's refusals.
// Empty when the check ended it. The window's "Coupling Factor" runs this
// part and computes the coupling through its own coupling display, which the
// mode list and the manual pick share. Throws EvaluationRefused.
std::optional<ChartSearch> SearchChartWindow(const ChartModel& chart, const ChartEvaluationRequest& request,
                                             const SearchCheck& check = {});
