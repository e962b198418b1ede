/*
 * Finds both extremes of a trace in one pass, leaving out points on or beyond the window's edges.
 */
#include "evaluation/resonance.h"

#include <cstdlib>

MinMaxSearch FindMinMax(std::span<const TFastPoint> points, double xMin, double xMax) {
    MinMaxSearch r;
    std::size_t iMin = 0, iMax = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TFastPoint& p = points[i];
        if (!(xMin < p.X && p.X < xMax)) continue;
        if (p.Y <= r.MinY) {
            r.MinY = p.Y;
            r.MinX = p.X;
            iMin = i;
        }
        if (p.Y >= r.MaxY) {
            r.MaxY = p.Y;
            r.MaxX = p.X;
            iMax = i;
        }
    }
    // The larger index comes first, since a difference of unsigned indices would wrap below zero.
    r.Distance = static_cast<int>(iMax > iMin ? iMax - iMin : iMin - iMax);
    return r;
}
