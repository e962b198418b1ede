/*
 * Finds the resonance in a window of |Z| points and derives coupling factors, Q(mech) and spot
 * values from it. A chart and a stored spectrum feed the same FindMinMax, and RefuseUnusableSearch
 * must pass before CoupleSearch, which reads the found frequencies unchecked. Conditions that
 * prevent a result leave as EvaluationRefused with the text to show.
 */
#include "evaluation/chartevaluation.h"

#include "base/misc.h"
#include "chart/chartmodel.h"
#include "measurement/measurement.h"
#include "measurement/measurementchart.h"

#include <algorithm>
#include <vector>

void RefuseUnusableSearch(const MinMaxSearch& search) {
    // Emptiness is tested first because the next line dereferences both values.
    if (!search.MinX || !search.MaxX) throw EvaluationRefused("No measured point inside the window!");
    // Equal frequencies pass here, since the comparison is strict; EvaluateMeasurement refuses
    // them separately before it computes the coupling.
    if (*search.MaxX < *search.MinX) throw EvaluationRefused("Max|Z| must be higher than Min|Z|!");
}

MinMaxSearch SearchChart(const ChartModel& chart, double fromKHz, double toKHz) {
    return FindMinMax(TracePoints(chart, Trace::A), fromKHz, toKHz);
}

MinMaxSearch SearchSpectrum(const Measurement& m, double fromKHz, double toKHz) {
    std::vector<TFastPoint> z;
    z.reserve(m.Spectrum.size());
    for (const SpectrumPoint& p : m.Spectrum)
        z.push_back({p.FrequencyKHz, p.ZOhm});
    return FindMinMax(z, fromKHz, toKHz);
}

CouplingResult CoupleSearch(const MinMaxSearch& search, VibrationMode mode, double capacitanceNF) {
    return Couple(*search.MaxX, *search.MinX, mode, search.MinY, capacitanceNF);
}

std::optional<ChartSearch> SearchChartWindow(const ChartModel& chart, const ChartEvaluationRequest& request,
                                             const SearchCheck& check) {
    // Checked before the window is chosen, as the default limits come from the chart's x axis.
    if (!ShowsSpectrum(chart)) throw EvaluationRefused("No Data!");
    ChartSearch s;
    s.FromKHz = request.FromKHz.value_or(chart.XAxis.Min);
    s.ToKHz = request.ToKHz.value_or(chart.XAxis.Max);
    if (s.FromKHz > s.ToKHz) std::swap(s.FromKHz, s.ToKHz);
    // The limits stay fixed while the loop repeats, so points added by the check are searched in
    // the same window even if the axis changes. The check runs before the refusals and must
    // therefore cope with a search whose MinX or MaxX is empty.
    for (;;) {
        s.Search = SearchChart(chart, s.FromKHz, s.ToKHz);
        const SearchAnswer answer = check ? check(s.Search) : SearchAnswer::Use;
        if (answer == SearchAnswer::End) return std::nullopt;
        if (answer == SearchAnswer::Use) break;
    }
    RefuseUnusableSearch(s.Search);
    return s;
}

SpotEvaluation EvaluateSpot(const std::optional<SpotReading>& reading, std::optional<double> distanceMM,
                            std::optional<double> areaMM2) {
    SpotEvaluation e;
    // Written as a negation so that a NaN frequency is turned away along with zero and negative
    // ones.
    if (!reading || !reading->Measured() || !(reading->FrequencyKHz > 0)) return e;
    e.Spot = SpotFromImpedance(reading->ZOhm, reading->ThetaDeg, reading->FrequencyKHz);
    // The permittivity needs the capacitance just computed and both dimensions; with one missing,
    // the spot values are still returned.
    if (distanceMM && areaMM2)
        e.PermittivityRel = RelativePermittivity(e.Spot->CapacitanceNF, *distanceMM, *areaMM2);
    return e;
}

SpotEvaluation EvaluateSpot(const Measurement& m, const ChartEvaluationRequest& request) {
    return EvaluateSpot(m.Spot, request.DistanceMM, request.AreaMM2);
}

ChartEvaluation EvaluateMeasurement(const Measurement& m, const ChartEvaluationRequest& request) {
    if (m.Empty()) throw EvaluationRefused("No Data!");
    ChartEvaluation e;
    e.FromKHz = request.FromKHz.value_or(m.MinKHz());
    e.ToKHz = request.ToKHz.value_or(m.MaxKHz());
    // Swapped after the defaults are filled in, so a single given limit beyond the other end of
    // the spectrum also yields an ordered window.
    if (e.FromKHz > e.ToKHz) std::swap(e.FromKHz, e.ToKHz);
    // as on the chart, whose range a loaded table's extent becomes: the
    // points on the window's edges take no part
    e.Search = SearchSpectrum(m, e.FromKHz, e.ToKHz);
    RefuseUnusableSearch(e.Search);

    const SpotEvaluation spot = EvaluateSpot(m, request);
    e.Spot = spot.Spot;
    e.PermittivityRel = spot.PermittivityRel;
    // Without a spot reading the capacitance is 0, which makes Couple return a Q(mech) of 0 while
    // the coupling factors are still computed.
    const double capacitanceNF = e.Spot ? e.Spot->CapacitanceNF : 0;

    if (*e.Search.MaxX == *e.Search.MinX) throw EvaluationRefused("Minimum = Maximum is not valid!");
    e.Coupling = CoupleSearch(e.Search, request.Mode, capacitanceNF);
    if (!e.Coupling.KModePercent)
        throw EvaluationRefused("The mode's coupling factor has no real value for f(max)/f(min) = " +
                                FormatFixed(1, 4, e.Coupling.FMaxKHz / e.Coupling.FMinKHz) + "!");
    return e;
}
