#pragma once
// The comparison set: ten slots on the comparison chart, each a pair of series
// (impedance 2k - 1, phase 2k) in the slot's colour. A slot is free while its
// impedance series has no points.

#include "chart/chartmodel.h"

#include <array>
#include <optional>

constexpr int kSlotCount = 10;

enum class CurveKind { Impedance = 0, Phase = 1 };

constexpr int ImpedanceSeries(int slot) {
    return 2 * slot - 1;
}
constexpr int PhaseSeries(int slot) {
    return 2 * slot;
}
constexpr int ShownSeries(int slot, CurveKind kind) {
    return kind == CurveKind::Impedance ? ImpedanceSeries(slot) : PhaseSeries(slot);
}

// The colour of slot 1 .. 10.
TColor SlotColor(int slot);

// Both series of every slot in the slot's colour on the left axis, solid, width 1.
void ApplySlotColors(ChartModel& chart);

// The first free slot, nothing when all ten are taken.
std::optional<int> FirstFreeSlot(const ChartModel& chart);

// Appends the loaded measurement's series 3 (|Z|) to the slot's impedance
// series and its series 4 (theta) to the phase series, point by point. Series 4
// is read at the same index as series 3; a point missing there counts as absent.
void CopyCurvesToSlot(const ChartModel& loaded, ChartModel& chart, int slot);

// Shows the given kind: the series of the other kind all hidden, each slot's
// series of this kind visible exactly when its box is checked.
void ShowSlotCurves(ChartModel& chart, CurveKind kind, const std::array<bool, kSlotCount>& checked);

// A range field's value kept inside the analyzer's range 0.04 .. 110000 kHz.
double ClampComparisonRange(double kHz);
