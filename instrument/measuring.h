#pragma once
// Plain rules of the measuring handlers: where the points of a sweep lie and
// how the fields of span, settings and visual options are limited.

#include <cstdint>

namespace measuring {

constexpr int kSweepPoints = 401;
constexpr double kSegmentBorderKHz = 5000; // a new spectrum is swept in two segments split here
constexpr double kMinSpanKHz = 0.04;
constexpr double kMaxSpanKHz = 110000;

// Frequency of point i (0 .. points - 1) of a sweep from start to stop: where
// the analyzer measured it. The analyzer sweeps linearly in points - 1 steps,
// so the first point lies at start and the last at stop.
double SweepPointKHz(double startKHz, double stopKHz, int i, int points = kSweepPoints);

// A span field's value held inside 0.04 .. 110000 kHz.
double LimitSpanKHz(double kHz);
// Averaging factor 1 .. 256.
std::int32_t LimitAveraging(std::int32_t factor);
// Oscillator level 0.005 .. 1 V.
double LimitOscLevel(double volts);
// DC bias -40 .. 40 V.
double LimitBias(double volts);
// A curve's line width: 1 .. 256, anything else becomes 1.
std::int32_t LimitLineWidth(std::int64_t width);

} // namespace measuring
