#pragma once
// Pure axis arithmetic of the chart: validity, tick steps, label texts, tick
// positions, autoscale and the value/pixel mapping. No widget, no painter;
// Render draws what these functions compute.

#include "chart/chartmodel.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

// Rounding to the nearest integer with ties to even, and truncation toward
// zero, as the chart geometry uses them. Values beyond the 64-bit range are
// clamped to it.
std::int64_t RoundEven(double v);
std::int64_t Trunc64(double v);

// An axis range can be drawn when Min < Max, both are finite with a finite
// difference, and a logarithmic axis has Min > 0.
bool AxisValid(double min, double max, bool log);

struct TickSteps {
    double MajorStep = 0;
    double MinorStep = 0;
};

// Steps of a linear axis: the smallest of the candidates 1, 2 and 5 times a
// power of ten whose next smaller sibling would bring the ticks to no more
// than labelWidth pixels apart over length pixels.
TickSteps ChooseTickSteps(int length, int labelWidth, double range);

// Decimals of the labels of a linear axis with the given major step.
int LabelDecimals(double majorStep);

// Fixed-point label text of v with d decimals.
QString TickText(double v, int d);

// The probe text whose width gives LabelWidth: the longer of Text(min, 0) and
// Text(max, 0) (max when equally long) followed by "MM".
QString ProbeText(double min, double max);

// Where an axis's ticks go on the device.
struct TickAxis {
    bool Vertical = false; // Y and Y2: pixels run upward from Origin
    double Origin = 0;     // L0 + PlotRect.Left, or T0 + PlotRect.Bottom
    int Low = 0;           // plot extent in that direction, both bounds pixels of the plot
    int High = 0;
};

struct LabelledTick {
    int Pixel;
    double Value;
};

struct LinearTicks {
    double MajorStep = 0;
    double MinorStep = 0;
    double FirstMajorTick = 0; // pixel offset of the first labelled tick from the plot edge
    double FirstMinorTick = 0; // the same for the minor ticks (the axis keeps this one)
    int Decimals = 0;
    std::vector<LabelledTick> Major; // only those within the plot extent
    std::vector<int> Minor;          // pixels within the plot extent
};

// Ticks of a valid linear axis from Min to Max with Scale pixels per unit.
// Each tick's pixel is computed from its index.
LinearTicks ComputeLinearTicks(double min, double max, double scale, const TickSteps& steps,
                               const TickAxis& where);

struct Decade {
    int Exponent;         // the decade is 10^Exponent
    int Pixel;            // the rounded decade pixel (drawn or not)
    bool Drawn;           // the pixel lies within the plot extent, bounds included
    std::vector<int> Sub; // pixels of the sub-decade ticks 2..9 strictly inside the plot extent
};

struct LogTicks {
    double FirstTick = 0;
    std::vector<Decade> Decades;
};

// Decades and sub-decades of a valid logarithmic axis with Scale pixels per decade.
LogTicks ComputeLogTicks(double logMin, double logMax, double scale, const TickAxis& where);

// Label text of the decade 10^e: 0.01, 0.1, 1, 10, 100 ...
QString DecadeText(int exponent);

// Sets Min and Max of every axis with Autoscale from the visible series: X
// from the series' stored extents, Y and Y2 from the points whose x lies in
// the X range (Axis 0 for Y, Axis 1 for Y2; other axis numbers take no part).
// A logarithmic axis considers positive values only.
void ComputeAutoscale(tfastaxis& xAxis, tfastaxis& yAxis, tfastaxis& y2Axis, const TFastSeriesArray& series);

// The plot rectangle for a render of W x H with character height h.
TPlotRect ComputePlotRect(const tfastaxis& xAxis, const tfastaxis& yAxis, const tfastaxis& y2Axis, int W,
                          int H, int h);

// Pixels per unit (per decade on a logarithmic axis) of a valid axis spread
// over `extent` pixels.
double AxisScale(double min, double max, bool log, int extent);

// Mapping of values to pixels of a rendered chart, from the working values the
// last render stored (PlotRect, Scale, LogMin/LogMax or Min).
struct ValueMap {
    int L0 = 0;
    int T0 = 0;
    TPlotRect Plot;
    bool XLog = false;
    double XLo = 0;
    double XScale = 0;
    bool YLog = false;
    double YLo = 0;
    double YScale = 0;

    // The mapping of the chart's last render, for values against yAxis.
    static ValueMap FromChart(const ChartModel& g, const tfastaxis& yAxis, int L0, int T0);

    // px = Round((u(x) - lo) * Scale) + L0 + PlotRect.Left
    std::int64_t XToPixel(double x) const;
    // py = T0 + PlotRect.Bottom - Round((u(y) - lo) * Scale)
    std::int64_t YToPixel(double y) const;
    // The inverse mappings.
    double PixelToX(double px) const;
    double PixelToY(double py) const;
};

// u(v): log10(v) on a logarithmic axis, v otherwise.
inline double AxisUnit(double v, bool log) {
    return log ? std::log10(v) : v;
}
