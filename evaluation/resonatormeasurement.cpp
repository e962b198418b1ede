/*
 * Turns a measured spectrum into the resonances, capacitance, loss tangent and Q(mech) that the
 * material constants start from. MeasureResonator searches the window for the |Z| extremes,
 * narrows the range around them and has a circuit fitted there; if the fit is not taken, the
 * extremes themselves stand in. The resulting series frequency then places the search for a disc's
 * overtone, which uses the same fit helper. InputFromMeasurement hands the result on.
 */
#include "evaluation/resonatormeasurement.h"

#include "evaluation/bvdfit.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/coupling.h"
#include "evaluation/spot.h"
#include "measurement/measurement.h"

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
std::optional<BvdFit> FitResonance(const Measurement& m, double fromKHz, double toKHz, VibrationMode mode,
                                   std::string& problem) {
    BvdFitRequest request;
    request.FromKHz = fromKHz;
    request.ToKHz = toKHz;
    request.Mode = mode;
    try {
        const BvdFit fit = FitBvd(m, request);
        // Written as a negated chain so that a NaN frequency is refused as well; the strict bounds
        // also turn away a resonance on the window's edge.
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
std::optional<double> FindOvertone(const Measurement& m, double fsHz, double fromKHz, double toKHz) {
    // The spectrum is in kHz but fs in Hz: 200000 Hz gives a range of 490 to 590 kHz.
    const double lo = 2.45 * fsHz / 1e3, hi = 2.95 * fsHz / 1e3;
    if (lo < fromKHz || hi > toKHz) return std::nullopt;
    std::vector<SpectrumPoint> p;
    for (const SpectrumPoint& q : m.Spectrum)
        if (q.FrequencyKHz > lo && q.FrequencyKHz < hi) p.push_back(q);
    // The edge tests and the upward search from the minimum take neighbours in the list for
    // neighbours in frequency.
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.FrequencyKHz < b.FrequencyKHz; });
    if (p.size() < 5) return std::nullopt;
    const auto min = std::min_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.ZOhm < b.ZOhm; });
    if (min == p.begin() || min + 1 == p.end()) return std::nullopt; // no dip inside: a flank
    const auto max = std::max_element(min, p.end(), [](auto& a, auto& b) { return a.ZOhm < b.ZOhm; });
    // A maximum on the last point may still be rising; the factor 1.2 asks for a distinct peak, so
    // a minimum of 50 ohm needs more than 60.
    if (max + 1 == p.end() || !(max->ZOhm > 1.2 * min->ZOhm)) return std::nullopt;
    const double width = max->FrequencyKHz - min->FrequencyKHz;
    std::string problem;
    // The fit may reach past the sorted range: a minimum at 500 and a maximum at 510 kHz give 480
    // to 530. A refusal is not reported, as the plain minimum serves instead.
    if (const auto fit = FitResonance(m, min->FrequencyKHz - 2 * width, max->FrequencyKHz + 2 * width,
                                      VibrationMode::kp, problem))
        return fit->FsKHz * 1e3;
    return min->FrequencyKHz * 1e3;
}

} // namespace

std::string_view FrequencySourceName(FrequencySource source) {
    return source == FrequencySource::Fit ? "fit" : "fmin/fmax";
}

ResonatorMeasurement MeasureResonator(const Measurement& measured, ResonatorShape shape,
                                      const ResonatorWindow& window) {
    if (measured.Empty()) throw EvaluationRefused("No Data!");
    double fromKHz = window.FromKHz.value_or(measured.MinKHz());
    double toKHz = window.ToKHz.value_or(measured.MaxKHz());
    if (fromKHz > toKHz) std::swap(fromKHz, toKHz);
    const MinMaxSearch search = SearchSpectrum(measured, fromKHz, toKHz);
    // MinX and MaxX are empty when no point lies strictly inside the window, so this check has to
    // stand before they are dereferenced.
    RefuseUnusableSearch(search);
    const double fMin = *search.MinX, fMax = *search.MaxX;
    if (fMax == fMin) throw EvaluationRefused("Minimum = Maximum is not valid!");

    ResonatorMeasurement m;
    m.FromKHz = fromKHz;
    m.ToKHz = toKHz;
    m.SpotHz = measured.Spot ? measured.Spot->FrequencyKHz * 1e3 : window.SpotKHz * 1e3;
    const SpotEvaluation spot = EvaluateSpot(measured.Spot, {}, {});
    if (spot.Spot) {
        m.CapacitanceF = spot.Spot->CapacitanceNF * 1e-9;
        m.TanDelta = spot.Spot->LossTangentE4 * 1e-4;
    }

    const VibrationMode mode = ModeOf(shape);
    const double width = fMax - fMin;
    // Leaves 1.5 widths on either side: 100 and 110 kHz give 85 to 125, cut to the window
    // searched.
    const double from = std::max(fromKHz, fMin - 1.5 * width), to = std::min(toKHz, fMax + 1.5 * width);
    if (const auto fit = FitResonance(measured, from, to, mode, m.FitProblem)) {
        m.FsHz = fit->FsKHz * 1e3;
        m.FpHz = fit->FpKHz * 1e3;
        m.Source = FrequencySource::Fit;
        m.QMech = fit->QmModel;
    } else {
        m.FsHz = fMin * 1e3;
        m.FpHz = fMax * 1e3;
        m.Source = FrequencySource::MinMax;
        // Couple gets kHz and nF here, hence the 1e9; without a spot capacitance Q(mech) stays
        // empty.
        if (m.CapacitanceF) m.QMech = Couple(fMax, fMin, mode, search.MinY, *m.CapacitanceF * 1e9).QMech;
    }
    // Has to follow the choice of fs, because the overtone's range is a multiple of it.
    if (shape == ResonatorShape::Disc) m.OvertoneHz = FindOvertone(measured, m.FsHz, fromKHz, toKHz);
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
