#pragma once
// A measurement on the measurement chart, and back. The chart's series hold
// the displayed pair in 1 (left axis) and 2 (right axis) and the raw |Z|
// (Ohm) and theta (degrees) in 3 and 4, all against frequency in kHz, with the
// spot reading as one more raw point at the spot frequency. This file is the
// only place outside chart/ that knows those numbers; everything else names
// the traces through the functions below.

#include "measurement/measurement.h"

#include <cstdint>
#include <optional>
#include <span>

class ChartModel;
struct TFastOverlay;
struct TFastPoint;
struct TFastSeries;

// The pair the chart shows and what its derivation needs.
struct PairView {
    int ParamIndex = 1; // 1 .. 21, the parameter list's entry
    double DistanceMM = 1;
    double AreaMM2 = 100;
};

// The measurement chart's look at start: white, black lines, gray grid, both
// y axes autoscaled, the first trace red on the left axis and the second blue
// on the right.
void ApplyMeasurementChartStart(ChartModel& chart);

// Shows the measurement: its spectrum and spot point as the raw traces and
// the pair derived from them; its title becomes the chart's. Other series,
// the axes' ranges and the design stay.
void ShowMeasurement(ChartModel& chart, const Measurement& m, const PairView& view);
// The displayed pair anew from the raw traces, with the y axes' titles. A raw
// |Z| or theta of exactly 0 is stored back as 1e-300, so that nothing divides
// by zero in this or a later derivation.
void ShowParameterPair(ChartModel& chart, const PairView& view);

// The measurement the chart shows: title, raw traces as the spectrum, the
// first raw point at exactly spotKHz as the spot reading. A chart without raw
// traces (a diagram made with the displayed pair only) gives its displayed
// pair, as a loaded data table's rows are both.
Measurement MeasurementOfChart(const ChartModel& chart, double spotKHz);
// The spot reading of the displayed pair: the first point of the first trace
// at exactly spotKHz with the second trace's point beside it, as an opened
// diagram's spot values are read.
std::optional<SpotReading> ShownSpot(const ChartModel& chart, double spotKHz);

// The traces by name.
enum class Trace { A, B, RawZ, RawTheta };
std::span<const TFastPoint> TracePoints(const ChartModel& chart, Trace trace);
TFastSeries& TraceSeries(ChartModel& chart, Trace trace);
const TFastSeries& TraceSeries(const ChartModel& chart, Trace trace);
// The overlay lives as long as the first displayed trace stays as it is now.
void TieToShownTrace(TFastOverlay& overlay, const ChartModel& chart);
// Whether the chart shows a spectrum (the first displayed trace has points).
bool ShowsSpectrum(const ChartModel& chart);
