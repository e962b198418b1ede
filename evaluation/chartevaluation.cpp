#include "evaluation/chartevaluation.h"

#include "app/misc.h"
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

ChartEvaluation EvaluateChart(const ChartModel& chart, const ChartEvaluationRequest& request) {
    ChartEvaluation e;
    if (chart.Series[1].Points.empty()) throw EvaluationRefused("No Data!");
    e.FromKHz = request.FromKHz.value_or(chart.XAxis.Min);
    e.ToKHz = request.ToKHz.value_or(chart.XAxis.Max);
    if (e.FromKHz > e.ToKHz) std::swap(e.FromKHz, e.ToKHz);

    double capacitanceNF = 0;
    if (const auto spot = FindSpotPoint(Points(chart, 1), Points(chart, 2), request.SpotKHz)) {
        e.Spot = SpotFromImpedance(spot->ZOhm, spot->ThetaDeg, request.SpotKHz);
        capacitanceNF = e.Spot->CapacitanceNF;
        if (request.DistanceMM && request.AreaMM2)
            e.PermittivityRel = RelativePermittivity(capacitanceNF, *request.DistanceMM, *request.AreaMM2);
    }

    e.Search = SearchChart(chart, e.FromKHz, e.ToKHz);
    RefuseUnusableSearch(e.Search);
    if (*e.Search.MaxX == *e.Search.MinX) throw EvaluationRefused("Minimum = Maximum is not valid!");
    e.Coupling = CoupleSearch(e.Search, request.Mode, capacitanceNF);
    if (!e.Coupling.KModePercent)
        throw EvaluationRefused("The mode's coupling factor has no real value for f(max)/f(min) = " +
                                FormatFixed(1, 4, e.Coupling.FMaxKHz / e.Coupling.FMinKHz) + "!");
    return e;
}
