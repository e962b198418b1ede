#pragma once
// The search for resonance (|Z| minimum) and antiresonance (|Z| maximum) in
// the points of a trace inside a frequency window.

#include "chart/chartmodel.h"

#include <optional>
#include <span>

struct MinMaxSearch {
    // The smallest and the largest value inside the window: 1e300 and -1e300
    // when no point lies inside.
    double MinY = 1e300;
    double MaxY = -1e300;
    // Their frequencies; empty when no point lies inside (the caller keeps
    // the frequencies it had).
    std::optional<double> MinX;
    std::optional<double> MaxX;
    // |iMax - iMin|, the distance of the two points in the list; 0 when no
    // point lies inside.
    int Distance = 0;
};

// Scans the points in list order; only points strictly between xMin and xMax
// count. Among equal extremes the last in the list wins.
MinMaxSearch FindMinMax(std::span<const TFastPoint> points, double xMin, double xMax);
