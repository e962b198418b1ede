/*
 * Maps the ten comparison slots to pairs of chart series and works on those series alone, without
 * any state of its own. A slot's curves are appended by CopyCurvesToSlot, and the impedance points
 * it adds are what FirstFreeSlot later reads as "taken". Colours and visibility are set separately
 * and do not affect whether a slot is free.
 */
#include "comparison/curveslots.h"

#include "measurement/measurementchart.h"

#include <algorithm>

namespace {

// The lowest byte is red and the highest blue, the reverse of the usual RGB notation: 0x0000FF is
// red. The position in the array is the slot number less one.
constexpr std::array<TColor, kSlotCount> kSlotColors{
    0x0000FF, // red
    0xFF0000, // blue
    0x00FF00, // lime
    0x00FFFF, // yellow
    0xFFFF00, // aqua
    0xFF00FF, // fuchsia
    0x000080, // maroon
    0x800000, // navy
    0x008000, // green
    0x008080, // olive
};

constexpr double kLowestKHz = 0.04;
constexpr double kHighestKHz = 110000;

} // namespace

TColor SlotColor(int slot) {
    // The checked access throws std::out_of_range for a slot outside 1 .. 10; slot 0 wraps to a
    // huge index and is caught too.
    return kSlotColors.at(static_cast<std::size_t>(slot - 1));
}

void ApplySlotColors(ChartModel& chart) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        for (int n : {ImpedanceSeries(slot), PhaseSeries(slot)}) {
            TFastSeries& s = chart.Series[n];
            s.Color = SlotColor(slot);
            s.Axis = 0;
            s.Style = psSolid;
            s.Width = 1;
        }
    }
}

std::optional<int> FirstFreeSlot(const ChartModel& chart) {
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (chart.Series[ImpedanceSeries(slot)].Points.empty()) return slot;
    return std::nullopt;
}

void CopyCurvesToSlot(const ChartModel& loaded, ChartModel& chart, int slot) {
    const std::span<const TFastPoint> z = TracePoints(loaded, Trace::RawZ);
    const std::span<const TFastPoint> theta = TracePoints(loaded, Trace::RawTheta);
    // The impedance trace sets the length: with 5 impedance and 3 phase points the slot gets 5 and
    // 3, and surplus phase points are dropped. An empty impedance trace adds nothing, so the slot
    // stays free.
    for (std::size_t j = 0; j < z.size(); ++j) {
        chart.AddPoint(ImpedanceSeries(slot), z[j].X, z[j].Y);
        if (j < theta.size()) chart.AddPoint(PhaseSeries(slot), theta[j].X, theta[j].Y);
    }
}

void ShowSlotCurves(ChartModel& chart, CurveKind kind, const std::array<bool, kSlotCount>& checked) {
    const CurveKind other = kind == CurveKind::Impedance ? CurveKind::Phase : CurveKind::Impedance;
    // The other kind is hidden whatever the boxes say. For phase, slot 2 has series 3 hidden here,
    // and series 4 then follows its box.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        chart.Series[ShownSeries(slot, other)].Visible = false;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        chart.Series[ShownSeries(slot, kind)].Visible = checked[static_cast<std::size_t>(slot - 1)];
}

double ClampComparisonRange(double kHz) {
    return std::clamp(kHz, kLowestKHz, kHighestKHz);
}
