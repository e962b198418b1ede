#include "evaluation/resonatormeasurement.h"

#include "chart/chartmodel.h"
#include "evaluation/bvdfit.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/coupling.h"
#include "evaluation/spot.h"
#include "measurement/measurement.h"
#include "measurement/measurementchart.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

VibrationMode ModeOf(ResonatorShape shape) {
    switch (shape) {
    case ResonatorShape::Disc:
        return VibrationMode::kp;
    case ResonatorShape::Bar:
        return VibrationMode::k31;
    case ResonatorShape::Rod:
        return VibrationMode::k33;
    case ResonatorShape::Plate:
        return VibrationMode::kt;
    case ResonatorShape::Shear:
        break;
    }
    return VibrationMode::k15;
}

// The fit of one resonance between from and to (kHz); empty with the reason
// when it is refused, its frequencies leave the window or it misses the points.
std::optional<BvdFit> FitResonance(const ChartModel& chart, double fromKHz, double toKHz, VibrationMode mode,
                                   std::string& problem) {
    BvdFitRequest request;
    request.FromKHz = fromKHz;
    request.ToKHz = toKHz;
    request.Mode = mode;
    try {
        const BvdFit fit =
            FitBvd(TracePoints(chart, Trace::RawZ), TracePoints(chart, Trace::RawTheta), request);
        if (!(fit.FsKHz > fromKHz && fit.FsKHz < fit.FpKHz && fit.FpKHz < toKHz)) {
            problem = "the fitted resonances lie outside the window";
            return std::nullopt;
        }
        if (!(fit.RelativeRms <= kResonatorFitMaxRms)) {
            problem = "the fitted circuit misses the measured points";
            return std::nullopt;
        }
        return fit;
    } catch (const BvdFitRefused& refused) {
        problem = refused.what();
        return std::nullopt;
    }
}

// The first radial overtone of a disc: a |Z| minimum with a maximum above it
// between 2.45 fs and 2.95 fs (Poisson ratios 0.5 to 0), where the window
// covers that range; refined by a fit of it when one converges.
std::optional<double> FindOvertone(const ChartModel& chart, double fsHz, double fromKHz, double toKHz) {
    const double lo = 2.45 * fsHz / 1e3, hi = 2.95 * fsHz / 1e3;
    if (lo < fromKHz || hi > toKHz) return std::nullopt;
    std::vector<TFastPoint> p;
    for (const TFastPoint& q : TracePoints(chart, Trace::A))
        if (q.X > lo && q.X < hi) p.push_back(q);
    std::sort(p.begin(), p.end(), [](const TFastPoint& a, const TFastPoint& b) { return a.X < b.X; });
    if (p.size() < 5) return std::nullopt;
    const auto min = std::min_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
    if (min == p.begin() || min + 1 == p.end()) return std::nullopt; // no dip inside: a flank
    const auto max = std::max_element(min, p.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
    if (max + 1 == p.end() || !(max->Y > 1.2 * min->Y)) return std::nullopt;
    const double width = max->X - min->X;
    std::string problem;
    if (const auto fit =
            FitResonance(chart, min->X - 2 * width, max->X + 2 * width, VibrationMode::kp, problem))
        return fit->FsKHz * 1e3;
    return min->X * 1e3;
}

} // namespace

std::string_view FrequencySourceName(FrequencySource source) {
    return source == FrequencySource::Fit ? "fit" : "fmin/fmax";
}

ResonatorMeasurement MeasureResonator(const ChartModel& chart, ResonatorShape shape,
                                      const ResonatorWindow& window) {
    ChartEvaluationRequest request;
    request.FromKHz = window.FromKHz;
    request.ToKHz = window.ToKHz;
    const ChartSearch s = *SearchChartWindow(chart, request);
    const double fMin = *s.Search.MinX, fMax = *s.Search.MaxX;
    if (fMax == fMin) throw EvaluationRefused("Minimum = Maximum is not valid!");

    ResonatorMeasurement m;
    m.FromKHz = s.FromKHz;
    m.ToKHz = s.ToKHz;
    m.SpotHz = window.SpotKHz * 1e3;
    const SpotEvaluation spot = EvaluateSpot(MeasurementOfChart(chart, window.SpotKHz).Spot, {}, {});
    if (spot.Spot) {
        m.CapacitanceF = spot.Spot->CapacitanceNF * 1e-9;
        m.TanDelta = spot.Spot->LossTangentE4 * 1e-4;
    }

    const VibrationMode mode = ModeOf(shape);
    const double width = fMax - fMin;
    const double from = std::max(s.FromKHz, fMin - 1.5 * width), to = std::min(s.ToKHz, fMax + 1.5 * width);
    if (const auto fit = FitResonance(chart, from, to, mode, m.FitProblem)) {
        m.FsHz = fit->FsKHz * 1e3;
        m.FpHz = fit->FpKHz * 1e3;
        m.Source = FrequencySource::Fit;
        m.QMech = fit->QmModel;
    } else {
        m.FsHz = fMin * 1e3;
        m.FpHz = fMax * 1e3;
        m.Source = FrequencySource::MinMax;
        if (m.CapacitanceF) m.QMech = Couple(fMax, fMin, mode, s.Search.MinY, *m.CapacitanceF * 1e9).QMech;
    }
    if (shape == ResonatorShape::Disc) m.OvertoneHz = FindOvertone(chart, m.FsHz, s.FromKHz, s.ToKHz);
    return m;
}

ResonatorInput InputFromMeasurement(const ResonatorMeasurement& m, ResonatorShape shape) {
    ResonatorInput in;
    in.Shape = shape;
    in.FsHz = m.FsHz;
    in.FpHz = m.FpHz;
    in.CapacitanceF = m.CapacitanceF;
    in.TanDelta = m.TanDelta;
    in.QMech = m.QMech;
    in.OvertoneHz = m.OvertoneHz;
    return in;
}
