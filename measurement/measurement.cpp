/*
 * Orders a spectrum's points, searches them, and converts between two forms of a measurement: the
 * spot reading held apart, and the spot as one more point in the list. PointsWithSpot and
 * SeparateSpot are the two directions and share one rule: the spot stands first among points of
 * equal frequency. PointsWithSpot relies on an ascending spectrum, so Sort has to come before it.
 */
#include "measurement/measurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::complex<double> Impedance(const SpectrumPoint& p) {
    return std::polar(p.ZOhm, p.ThetaDeg * std::numbers::pi / 180);
}

bool SpotReading::Measured() const {
    return ZOhm != 0 && ThetaDeg != 0 && std::isfinite(ZOhm) && std::isfinite(ThetaDeg);
}

namespace {

// Ascending frequency, equal ones in their order, a frequency that is not a
// number at the end (as the chart sorts its points).
void SortPoints(std::vector<SpectrumPoint>& points) {
    std::stable_sort(points.begin(), points.end(), [](const SpectrumPoint& a, const SpectrumPoint& b) {
        const bool an = std::isnan(a.FrequencyKHz), bn = std::isnan(b.FrequencyKHz);
        // A NaN compares false with everything, which would break the strict weak ordering that
        // stable_sort needs. Here NaNs are equal to each other and come after every number.
        if (an || bn) return !an && bn;
        return a.FrequencyKHz < b.FrequencyKHz;
    });
}

} // namespace

void Measurement::Sort() {
    SortPoints(Spectrum);
}

namespace {

bool LowerFrequency(const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.FrequencyKHz < b.FrequencyKHz;
}

} // namespace

double Measurement::MinKHz() const {
    return Spectrum.empty()
               ? 0
               : std::min_element(Spectrum.begin(), Spectrum.end(), LowerFrequency)->FrequencyKHz;
}

double Measurement::MaxKHz() const {
    return Spectrum.empty()
               ? 0
               : std::max_element(Spectrum.begin(), Spectrum.end(), LowerFrequency)->FrequencyKHz;
}

std::optional<double> ZNear(const Measurement& m, double fKHz) {
    const auto nearest = std::min_element(
        m.Spectrum.begin(), m.Spectrum.end(), [fKHz](const SpectrumPoint& a, const SpectrumPoint& b) {
            return std::fabs(a.FrequencyKHz - fKHz) < std::fabs(b.FrequencyKHz - fKHz);
        });
    if (nearest == m.Spectrum.end()) return std::nullopt;
    return nearest->ZOhm;
}

std::vector<SpectrumPoint> PointsWithSpot(const Measurement& m) {
    std::vector<SpectrumPoint> points = m.Spectrum;
    if (m.Spot && m.Spot->Measured()) {
        // before the points of equal frequency, where SeparateSpot finds it
        const auto at = std::find_if(points.begin(), points.end(), [&m](const SpectrumPoint& p) {
            // "Not below" also stops at a NaN, so the spot goes before the NaN points at the end.
            // With points at 1, 2, 2 and 3 kHz and a spot at 2, it goes in at index 1.
            return !(p.FrequencyKHz < m.Spot->FrequencyKHz);
        });
        points.insert(at, {m.Spot->FrequencyKHz, m.Spot->ZOhm, m.Spot->ThetaDeg});
    }
    return points;
}

void SeparateSpot(std::vector<SpectrumPoint> points, double spotKHz, Measurement& into) {
    // Cleared first, so that a spot reading left in the target does not survive when no point
    // qualifies.
    into.Spot.reset();
    const auto spot = std::find_if(points.begin(), points.end(),
                                   [spotKHz](const SpectrumPoint& p) { return p.FrequencyKHz == spotKHz; });
    if (spot != points.end()) {
        const SpotReading reading{spotKHz, spot->ZOhm, spot->ThetaDeg};
        // Only the first point at the frequency is tried. If its theta is 0, a later point at the
        // same frequency is not taken instead.
        if (reading.Measured()) {
            into.Spot = reading;
            points.erase(spot);
        }
    }
    into.Spectrum = std::move(points);
}
