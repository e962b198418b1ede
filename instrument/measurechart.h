#pragma once
// The measured sweeps in the measurement chart: the raw series 3 (|Z| in Ohm)
// and 4 (theta in degrees), and the displayed pair in series 1 and 2 derived
// from them. Shared by the window and quarvex-cli, so that both show and save
// the same points.

class ChartModel;
namespace acquisition {
struct Sweep;
}

// The measurement chart's look at start: white, black lines, gray grid, both
// y axes autoscaled, series 1 red on the left axis and 2 blue on the right.
void ApplyMeasurementChartStart(ChartModel& chart);
// Adds the sweep's 401 points to series 3 and 4, each at its frequency.
void AddSweepToRawSeries(ChartModel& chart, const acquisition::Sweep& sweep);
// Series 1 and 2 anew for the parameter pair (1 .. 21), with the y axes'
// titles. A raw |Z| or theta of exactly 0 is stored back as 1e-300, so that
// nothing divides by zero in this or a later derivation.
void ShowParameterPair(ChartModel& chart, int paramIndex, double distanceMM, double areaMM2);
