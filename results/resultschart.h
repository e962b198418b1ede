#pragma once
// The Results page's two charts as chart models, without a window: the
// control chart (the values in time order with their mean, mean ± 3 standard
// deviations and the tolerance limits, values out of tolerance in red) and
// the histogram of the same values with the tolerance band.
//
// The control chart's x is the sample number in time order (1 .. n), not the
// time itself: production measures in batches, and on a time axis a batch of
// fifty samples would pile into one column between empty nights and weekends.
// The dates (local) of the first and last sample go into the x axis title.

#include "chart/chartmodel.h"
#include "results/resultpoint.h"
#include "results/resultstats.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The series of the control chart. Its lines are overlays on the value
// series, so that they draw as lines while the values show their points.
constexpr int kControlValueSeries = 1; // every value, blue
constexpr int kControlOutSeries = 2;   // the values out of tolerance, red, each a mark of its own
// Up to this many values each shows its square, and a value out of tolerance
// a red one. More values would only make one blot of squares on a chart a
// few hundred pixels wide (and cost a drawn square each): they are drawn as
// a line, and each value out of tolerance as a short red upright bar.
constexpr std::size_t kMarkedPointsMax = 200;

// The colours of both charts (0x00BBGGRR).
constexpr TColor kValueColor = clBlue;
constexpr TColor kOutColor = clRed;
constexpr TColor kMeanColor = clGreen;
constexpr TColor kSigmaColor = 0x800080;     // purple
constexpr TColor kToleranceColor = 0x0080FF; // orange

// The horizontal lines of a control chart; a line that does not exist (no
// standard deviation from one value, no tolerance band) is missing.
struct ControlLines {
    std::optional<double> Mean;
    std::optional<double> Lower3Sd, Upper3Sd;
    std::optional<double> LowerLimit, UpperLimit;
};
ControlLines ComputeControlLines(const ResultStats& stats, std::optional<ToleranceBand> band);

// Fills the chart (any model: a view's or one for a printer) with the control
// chart of the points, which are in time order. Everything the chart held
// before goes. The y range takes in the values and every line.
// The red series holds the values' points, each followed by one that is not
// a number (the pen lifts); with more than kMarkedPointsMax values each value
// is a bar from 1.5 % of the y range below it to as much above.
void BuildControlChart(ChartModel& chart, const std::vector<ResultPoint>& points,
                       std::optional<ToleranceBand> band, const QString& quantityTitle);

// Stretches the control chart's lines over the x range shown (after a zoom):
// a line whose ends lie outside the range would not be drawn.
void SpanLinesOverXRange(ChartModel& chart);

// The index of the point whose drawn square is nearest to the pixel (x, y) of
// the chart's last render at origin (L0, T0), when it is within `radius`
// pixels; the points must be those the chart was built from.
std::optional<std::size_t> ControlPointAt(const ChartModel& chart, std::size_t pointCount, int L0, int T0,
                                          int x, int y, int radius);

// The bins of a histogram: Count[i] values lie in [Lo + i Width, Lo + (i + 1)
// Width), the largest value in the last bin. The number of bins is the larger
// of the Freedman-Diaconis rule's (width 2 IQR / n^(1/3)) and Sturges'
// (log2 n + 1, rounded up), with 1 to kMaxBins bins; equal values share one
// bin centred on them.
constexpr int kMaxBins = 100;
struct HistogramBins {
    double Lo = 0;
    double Width = 1;
    std::vector<long long> Counts;
    double Hi() const { return Lo + Width * static_cast<double>(Counts.size()); }
};
HistogramBins ChooseBins(const std::vector<double>& values);

// The histogram's series.
constexpr int kHistogramFillSeries = 1;       // vertical hatching inside the bars, light blue
constexpr int kHistogramBarSeries = 2;        // the bars' outline, blue
constexpr int kHistogramMeanSeries = 3;       // the mean, green
constexpr int kHistogramLowerLimitSeries = 4; // the tolerance limits, orange
constexpr int kHistogramUpperLimitSeries = 5;
constexpr TColor kFillColor = 0xFFD8B0; // light blue

// Fills the chart with the histogram of the values and the tolerance band.
void BuildHistogram(ChartModel& chart, const std::vector<ResultPoint>& points,
                    std::optional<ToleranceBand> band, const QString& quantityTitle);

// The values of the points, in their order.
std::vector<double> PointValues(const std::vector<ResultPoint>& points);
