#pragma once
// The measurement chart under the mouse: pixel columns and frequencies, and
// the columns the cursor line and the rubber band may take. The zoom history
// the band and the other buttons step through is the measuring area's
// (instrument/measuringstate.h).

#include "chart/chartmodel.h"

// Frequency in kHz at pixel column x of a plot whose linear x axis shows
// xMin .. xMax. The column one right of the plot's left edge, the leftmost
// the cursor line can take, gives exactly xMin.
double ColumnToKHz(int x, const TPlotRect& plot, double xMin, double xMax);

// The pointer's column limited to the plot: where a press starts a band (left
// of the plot: one right of its left edge; right of it: one left of its right
// edge), where a move puts the cursor line, and where a release ends a band.
int PressColumn(int x, const TPlotRect& plot);
int MoveColumn(int x, const TPlotRect& plot);
int ReleaseColumn(int x, const TPlotRect& plot);

// A dragged band, its columns in ascending order.
struct ColumnBand {
    int From = 0;
    int To = 0;
    bool operator==(const ColumnBand&) const = default;
};
ColumnBand OrderedBand(int x0, int x1);

// A band narrower than this is a click or a slip of the hand: it does not zoom.
constexpr int kMinZoomBandPixels = 6;
bool ZoomsIn(const ColumnBand& band);
