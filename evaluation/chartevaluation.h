#pragma once
// The evaluation of a measurement without the window, as the window's
// "Coupling Factor" button and the opening of a diagram do it: the spot values
// from the spot reading, the resonance search inside a window of the
// spectrum, coupling factors and Q(mech).

#include "evaluation/coupling.h"
#include "evaluation/resonance.h"
#include "evaluation/spot.h"

#include <functional>
#include <optional>
#include <stdexcept>

class ChartModel;
struct Measurement;
struct SpotReading;

// A refusal, with the window's text ("No Data!", ...).
class EvaluationRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The refusals of a resonance search before anything is computed from it:
// "No measured point inside the window!" when no point lies inside, "Max|Z|
// must be higher than Min|Z|!" when the maximum lies below the minimum.
// SearchChartWindow refuses through it.
void RefuseUnusableSearch(const MinMaxSearch& search);

// The resonance search in the chart's first displayed trace (|Z|) between
// fromKHz and toKHz, as SearchChartWindow and the window's getminmax run it.
MinMaxSearch SearchChart(const ChartModel& chart, double fromKHz, double toKHz);
// The same in a measurement's spectrum (|Z|), without its spot reading.
MinMaxSearch SearchSpectrum(const Measurement& m, double fromKHz, double toKHz);

// keff, the mode's coupling factor and Q(mech) from a usable search (see
// RefuseUnusableSearch): f(max) and f(min) with |Z|min at f(min).
CouplingResult CoupleSearch(const MinMaxSearch& search, VibrationMode mode, double capacitanceNF);

struct ChartEvaluationRequest {
    std::optional<double> FromKHz; // the window; the whole spectrum unless given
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

// The spot values of a spot reading (none when it was not measured or its
// frequency is not above 0) and, with both dimensions, the permittivity: the
// one computation of C, tan delta and eps(rel), for the window's spot
// measurement, an opened file and the command line.
struct SpotEvaluation {
    std::optional<SpotValues> Spot;
    std::optional<double> PermittivityRel;
};
SpotEvaluation EvaluateSpot(const std::optional<SpotReading>& reading, std::optional<double> distanceMM,
                            std::optional<double> areaMM2);
// The same for a measurement's spot reading and the request's dimensions,
// whether a resonance is found or not.
SpotEvaluation EvaluateSpot(const Measurement& m, const ChartEvaluationRequest& request);

// The whole evaluation of a measurement: its spectrum's |Z| in the request's
// window (else the spectrum's extent), its spot reading. Throws
// EvaluationRefused.
ChartEvaluation EvaluateMeasurement(const Measurement& m, const ChartEvaluationRequest& request);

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

// The window's search: "No Data!" for a chart that shows no spectrum, the window (the request's, or the
// chart's x axis), the resonance search in it with the check after each search, and the search's refusals.
// Empty when the check ended it. The window's "Coupling Factor" runs this
// part and computes the coupling through its own coupling display, which the
// mode list and the manual pick share. Throws EvaluationRefused.
std::optional<ChartSearch> SearchChartWindow(const ChartModel& chart, const ChartEvaluationRequest& request,
                                             const SearchCheck& check = {});
