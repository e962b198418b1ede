#pragma once
// From the points of a series to the polylines that draw it: the pen-up rules
// (non-positive values on logarithmic axes, values outside an axis range, and
// values that are not numbers) and the reduction to what can be seen.
//
// TraceAll keeps every drawable point. TraceReduced gives the same picture for
// one-pixel pens with at most four vertices per pixel column: consecutive
// points that fall into one column only draw a vertical line from their
// minimum to their maximum, entered at the first and left at the last point.
// On series sorted by X the columns are found by binary search and their
// extremes come from the series' index, so the cost follows the number of
// columns, not of points.

#include "chart/chartmodel.h"

#include <QPoint>

class QPainter;

#include <cstdint>
#include <vector>

// The mapping of the series' values to device pixels and the axis ranges.
struct SeriesMapping {
    bool XLog = false;
    double XLo = 0; // u of the range ends
    double XHi = 0;
    double XScale = 0;
    std::int64_t XOrigin = 0; // L0 + PlotRect.Left
    bool YLog = false;
    double YLo = 0;
    double YHi = 0;
    double YScale = 0;
    std::int64_t YOrigin = 0; // T0 + PlotRect.Bottom

    // The point's pixel, or false when the pen goes up at it.
    bool Map(double x, double y, QPoint& pixel) const;
};

// Polylines: runs of connected vertices. A run with one vertex draws nothing.
struct Polylines {
    std::vector<QPoint> Points;
    std::vector<std::size_t> RunStarts; // start of each run in Points

    void Clear() {
        Points.clear();
        RunStarts.clear();
    }
    std::size_t RunCount() const { return RunStarts.size(); }
    std::size_t RunSize(std::size_t r) const {
        return (r + 1 < RunStarts.size() ? RunStarts[r + 1] : Points.size()) - RunStarts[r];
    }
};

// Draws every segment of the polylines as a line of its own, so that the
// picture is the union of the segments whatever their order.
void DrawSegments(QPainter& painter, const Polylines& lines);

// Every drawable point, in list order, one run per stretch without a pen-up.
void TraceAll(const TFastPointList& points, const SeriesMapping& m, Polylines& out);

// The reduced polylines (see above).
void TraceReduced(const TFastPointList& points, const SeriesMapping& m, Polylines& out);
