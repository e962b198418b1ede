#include "evaluation/chartevaluation.h"

#include "base/misc.h"
#include "chart/chartmodel.h"

#include <algorithm>

namespace {

std::span<const TFastPoint> Points(const ChartModel& chart, int series) {
    const TFastPointList& p = chart.Series[series].Points;
    return {p.data(), p.size()};
}

} // namespace

void RefuseUnusableSearch(const MinMaxSearch& search) {
    if (!search.MinX || !search.MaxX) throw EvaluationRefused("No measured point inside the window!");
    if (*search.MaxX < *search.MinX) throw EvaluationRefused("Max|Z| must be higher than Min|Z|!");
}

MinMaxSearch SearchChart(const ChartModel& chart, double fromKHz, double toKHz) {
    return FindMinMax(Points(chart, 1), fromKHz, toKHz);
}

CouplingResult CoupleSearch(const MinMaxSearch& search, VibrationMode mode, double capacitanceNF) {
    return Couple(*search.MaxX, *search.MinX, mode, search.MinY, capacitanceNF);
}

std::optional<ChartSearch> SearchChartWindow(const ChartModel& chart, const ChartEvaluationRequest& request,
                                             const SearchCheck& check) {
    if (chart.Series[1].Points.empty()) throw EvaluationRefused("No Data!");
    ChartSearch s;
    s.FromKHz = request.FromKHz.value_or(chart.XAxis.Min);
    s.ToKHz = request.ToKHz.value_or(chart.XAxis.Max);
    if (s.FromKHz > s.ToKHz) std::swap(s.FromKHz, s.ToKHz);
    for (;;) {
        s.Search = SearchChart(chart, s.FromKHz, s.ToKHz);
        const SearchAnswer answer = check ? check(s.Search) : SearchAnswer::Use;
        if (answer == SearchAnswer::End) return std::nullopt;
        if (answer == SearchAnswer::Use) break;
    }
    RefuseUnusableSearch(s.Search);
    return s;
}

SpotEvaluation EvaluateSpot(const ChartModel& chart, const ChartEvaluationRequest& request) {
    SpotEvaluation e;
    if (const auto spot = FindSpotPoint(Points(chart, 1), Points(chart, 2), request.SpotKHz)) {
        e.Spot = SpotFromImpedance(spot->ZOhm, spot->ThetaDeg, request.SpotKHz);
        if (request.DistanceMM && request.AreaMM2)
            e.PermittivityRel =
                RelativePermittivity(e.Spot->CapacitanceNF, *request.DistanceMM, *request.AreaMM2);
    }
    return e;
}

ChartEvaluation EvaluateChart(const ChartModel& chart, const ChartEvaluationRequest& request) {
    const ChartSearch s = *SearchChartWindow(chart, request); // without a check it always ends in a search
    ChartEvaluation e;
    e.FromKHz = s.FromKHz;
    e.ToKHz = s.ToKHz;
    e.Search = s.Search;

    const SpotEvaluation spot = EvaluateSpot(chart, request);
    e.Spot = spot.Spot;
    e.PermittivityRel = spot.PermittivityRel;
    const double capacitanceNF = e.Spot ? e.Spot->CapacitanceNF : 0;

    if (*e.Search.MaxX == *e.Search.MinX) throw EvaluationRefused("Minimum = Maximum is not valid!");
    e.Coupling = CoupleSearch(e.Search, request.Mode, capacitanceNF);
    if (!e.Coupling.KModePercent)
        throw EvaluationRefused("The mode's coupling factor has no real value for f(max)/f(min) = " +
                                FormatFixed(1, 4, e.Coupling.FMaxKHz / e.Coupling.FMinKHz) + "!");
    return e;
}
