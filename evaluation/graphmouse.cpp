/*
 * Converts pointer columns to frequencies and limits them to the plot, with a separate limit for
 * press, move and release.
 */
#include "evaluation/graphmouse.h"

#include <algorithm>

double ColumnToKHz(int x, const TPlotRect& plot, double xMin, double xMax) {
    const int width = plot.Right - plot.Left;
    if (x == plot.Left + 1 || width <= 0) return xMin; // no plot rendered yet: the window's start
    // With the plot from 100 to 600 showing 0 to 50 kHz, x = 350 gives 25 kHz.
    return static_cast<double>(x - plot.Left) / width * (xMax - xMin) + xMin;
}

int PressColumn(int x, const TPlotRect& plot) {
    if (x < plot.Left) x = plot.Left + 1;
    if (x > plot.Right) x = plot.Right - 1;
    return x;
}

int MoveColumn(int x, const TPlotRect& plot) {
    if (x < plot.Left + 1) x = plot.Left + 1;
    if (x > plot.Right) x = plot.Right;
    return x;
}

int ReleaseColumn(int x, const TPlotRect& plot) {
    if (x < plot.Left) x = plot.Left;
    if (x > plot.Right) x = plot.Right;
    return x;
}

ColumnBand OrderedBand(int x0, int x1) {
    return {std::min(x0, x1), std::max(x0, x1)};
}

bool ZoomsIn(const ColumnBand& band) {
    // 100 to 106 zooms, 100 to 105 does not.
    return band.To - band.From >= kMinZoomBandPixels;
}
