/*
 * Turns value ranges into chart geometry and back. ComputeAutoscale settles the ranges of the
 * axes, AxisScale converts a range to pixels per unit or decade, and the tick functions place
 * ticks and labels from that scale. ValueMap then applies the same scale to single values in both
 * directions. Pixels go through RoundEven and stay 64-bit until they have been compared with the
 * plot extent or returned. The tick and scale functions expect a range that AxisValid accepts.
 */
#include "chart/axis.h"

#include "base/misc.h"
#include "chart/seriesindex.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace {

// Just below 2^63, about 9.223e18, so that a double within the limit can be cast to 64 bits;
// casting one beyond the range is undefined in C++.
constexpr double kInt64Limit = 9.2e18;

double Pow10(int k) {
    return std::pow(10.0, k);
}

// Tick pixel i steps of `offset` pixels away from the axis origin.
double TickPosition(const TickAxis& where, double firstTick, double offset) {
    // Device y grows downward, so a vertical axis subtracts the offset to move up.
    return where.Vertical ? where.Origin - firstTick - offset : where.Origin + firstTick + offset;
}

// Takes the 64-bit pixel, so a tick far off the plot is rejected before it is narrowed to int.
bool Within(const TickAxis& where, std::int64_t p) {
    return where.Low <= p && p <= where.High;
}
bool StrictlyInside(const TickAxis& where, std::int64_t p) {
    return where.Low < p && p < where.High;
}

// Loops over ticks are bounded: a range this many steps long is not drawn.
constexpr std::int64_t kMaxTicks = 100000;

} // namespace

// NaN becomes 0. Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and
// 3.5 gives 4.
std::int64_t RoundEven(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kInt64Limit) return static_cast<std::int64_t>(kInt64Limit);
    if (v <= -kInt64Limit) return -static_cast<std::int64_t>(kInt64Limit);
    return static_cast<std::int64_t>(std::nearbyint(v));
}

std::int64_t Trunc64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kInt64Limit) return static_cast<std::int64_t>(kInt64Limit);
    if (v <= -kInt64Limit) return -static_cast<std::int64_t>(kInt64Limit);
    return static_cast<std::int64_t>(v);
}

// The negated comparison also rejects NaN. Testing the difference catches infinite bounds and
// ranges that overflow, such as -1e308 to 1e308.
bool AxisValid(double min, double max, bool log) {
    if (!(min < max) || !std::isfinite(max - min)) return false;
    return !log || (min > 0 && max > 0);
}

// For 500 pixels, labels 60 wide and a range of 100, k starts at 2. Factor 1 stays at 100, since
// steps of 10 would be only 50 pixels apart; factor 2 goes down to 20 and factor 5 to 50. The
// major step is the smallest, 20.
TickSteps ChooseTickSteps(int length, int labelWidth, double range) {
    const double r = std::fabs(range);
    double candidate[3] = {};
    const double factors[3] = {1, 2, 5};
    for (int f = 0; f < 3; ++f) {
        const double m = factors[f];
        int k = static_cast<int>(RoundEven(std::log10(r)));
        // Bounded: each step down divides the pixel distance by ten.
        while (k > -400 && labelWidth < length / (r / (m * Pow10(k - 1))))
            --k;
        candidate[f] = m * Pow10(k);
    }
    TickSteps s;
    s.MajorStep = candidate[0];
    if (candidate[1] < s.MajorStep) s.MajorStep = candidate[1];
    if (candidate[2] < s.MajorStep) s.MajorStep = candidate[2];
    // The power of ten is never below the major step, which is the smallest candidate, so it is
    // divided by ten: 100 with a major step of 20 gives a minor step of 10.
    s.MinorStep = candidate[0];
    if (s.MinorStep >= s.MajorStep) s.MinorStep = s.MinorStep / 10;
    return s;
}

int LabelDecimals(double majorStep) {
    const double e = std::log10(majorStep);
    return e >= 0 ? 0 : static_cast<int>(1 - RoundEven(e));
}

QString TickText(double v, int d) {
    return QString::fromStdString(FormatFixed(0, d, v));
}

QString ProbeText(double min, double max) {
    const QString a = TickText(min, 0), b = TickText(max, 0);
    return (a.size() > b.size() ? a : b) + QStringLiteral("MM");
}

// Example for a horizontal axis from 15 to 95 at 5 pixels per unit with major step 20: k0 is 0 and
// the first tick lies 75 pixels before the edge. The loop tries 0 to 100 and keeps 20, 40, 60 and
// 80, at 25, 125, 225 and 325 pixels.
LinearTicks ComputeLinearTicks(double min, double max, double scale, const TickSteps& steps,
                               const TickAxis& where) {
    LinearTicks t;
    t.MajorStep = steps.MajorStep;
    t.MinorStep = steps.MinorStep;
    t.Decimals = LabelDecimals(steps.MajorStep);

    // Truncation puts the first tick at or before a positive min, but at or after a negative one:
    // -15 with step 20 starts at 0. No tick is lost, as -20 lies outside the range.
    const std::int64_t k0 = Trunc64(min / t.MajorStep);
    t.FirstMajorTick = (static_cast<double>(k0) - min / t.MajorStep) * t.MajorStep * scale;
    // The extra step makes up for a first tick that lies before min. Beyond kMaxTicks the list
    // stays empty, while the steps and decimals are still returned.
    const std::int64_t majorCount = Trunc64((max - min) / t.MajorStep) + 1;
    if (majorCount <= kMaxTicks) {
        for (std::int64_t i = 0; i <= majorCount; ++i) {
            const std::int64_t p = RoundEven(
                TickPosition(where, t.FirstMajorTick, static_cast<double>(i) * t.MajorStep * scale));
            if (Within(where, p))
                t.Major.push_back({static_cast<int>(p), static_cast<double>(k0 + i) * t.MajorStep});
        }
    }

    // Minor ticks are counted on their own from min, and those that coincide with major ticks are
    // not removed.
    const std::int64_t m0 = Trunc64(min / t.MinorStep);
    t.FirstMinorTick = (static_cast<double>(m0) - min / t.MinorStep) * t.MinorStep * scale;
    const std::int64_t minorCount = Trunc64((max - min) / t.MinorStep) + 1;
    if (minorCount <= kMaxTicks) {
        for (std::int64_t i = 0; i <= minorCount; ++i) {
            const std::int64_t p = RoundEven(
                TickPosition(where, t.FirstMinorTick, static_cast<double>(i) * t.MinorStep * scale));
            if (Within(where, p)) t.Minor.push_back(static_cast<int>(p));
        }
    }
    return t;
}

// Decades outside the plot are kept with Drawn false, because their sub-ticks may still be
// visible. From 0.5 to 2.3 at 100 pixels per decade, 10^0 lies 50 pixels before the edge, yet its
// ticks 4 to 9 fall inside.
LogTicks ComputeLogTicks(double logMin, double logMax, double scale, const TickAxis& where) {
    LogTicks t;
    const std::int64_t e0 = Trunc64(logMin);
    t.FirstTick = (static_cast<double>(e0) - logMin) * scale;
    const std::int64_t last = Trunc64(logMax - logMin) + 1;
    // Starts one decade early because Trunc64 rounds a negative logMin up: -1.5 gives -1, and the
    // ticks between -1.5 and -1 belong to decade -2.
    for (std::int64_t i = -1; i <= last && i <= kMaxTicks; ++i) {
        Decade d;
        d.Exponent = static_cast<int>(e0 + i);
        const std::int64_t p = RoundEven(TickPosition(where, t.FirstTick, static_cast<double>(i) * scale));
        d.Pixel = static_cast<int>(p);
        d.Drawn = Within(where, p);
        for (int j = 2; j <= 9; ++j) {
            const double lj = std::log10(static_cast<double>(j)) * scale;
            // Sub-ticks are measured from the rounded decade pixel, so their spacing is the same
            // in each decade.
            const std::int64_t s = where.Vertical ? RoundEven(static_cast<double>(p) + 1 - lj)
                                                  : RoundEven(static_cast<double>(p) + lj);
            if (StrictlyInside(where, s)) d.Sub.push_back(static_cast<int>(s));
        }
        t.Decades.push_back(std::move(d));
    }
    return t;
}

QString DecadeText(int exponent) {
    return TickText(Pow10(exponent), exponent >= 0 ? 0 : -exponent);
}

double AxisScale(double min, double max, bool log, int extent) {
    const double span = log ? std::log10(max) - std::log10(min) : max - min;
    return extent / span;
}

// Margins grow with the character height h: with W = 400 and h = 10, a visible Y axis moves Left
// to 30 and a visible Y2 axis moves Right to 370. Centred X and Y axes need a smaller margin.
TPlotRect ComputePlotRect(const tfastaxis& xAxis, const tfastaxis& yAxis, const tfastaxis& y2Axis, int W,
                          int H, int h) {
    TPlotRect r;
    r.Left = 3;
    if (yAxis.Visible) r.Left = yAxis.Centered ? h + 3 : 3 * h;
    r.Right = W - 3;
    if (y2Axis.Visible) r.Right = W - 3 * h;
    r.Top = 2 * h;
    r.Bottom = H - 3;
    if (xAxis.Visible) r.Bottom = xAxis.Centered ? H - h - 3 : H - 3 * h;
    return r;
}

// Copies the working values, so a map made before a later render no longer fits the chart.
ValueMap ValueMap::FromChart(const ChartModel& g, const tfastaxis& yAxis, int L0, int T0) {
    ValueMap m;
    m.L0 = L0;
    m.T0 = T0;
    m.Plot = g.PlotRect;
    m.XLog = g.XAxis.Log;
    m.XLo = g.XAxis.Log ? g.XAxis.LogMin : g.XAxis.Min;
    m.XScale = g.XAxis.Scale;
    m.YLog = yAxis.Log;
    m.YLo = yAxis.Log ? yAxis.LogMin : yAxis.Min;
    m.YScale = yAxis.Scale;
    return m;
}

// On a logarithmic axis 0 gives minus infinity, which RoundEven clamps, and a negative x gives
// NaN, which lands on the left plot edge.
std::int64_t ValueMap::XToPixel(double x) const {
    return RoundEven((AxisUnit(x, XLog) - XLo) * XScale) + L0 + Plot.Left;
}

std::int64_t ValueMap::YToPixel(double y) const {
    return T0 + Plot.Bottom - RoundEven((AxisUnit(y, YLog) - YLo) * YScale);
}

// Needs a nonzero scale. Since XToPixel rounds, a round trip returns the value only to within half
// a pixel.
double ValueMap::PixelToX(double px) const {
    const double u = XLo + (px - L0 - Plot.Left) / XScale;
    return XLog ? std::pow(10.0, u) : u;
}

double ValueMap::PixelToY(double py) const {
    const double u = YLo + (T0 + Plot.Bottom - py) / YScale;
    return YLog ? std::pow(10.0, u) : u;
}

namespace {

// Widens [min, max] by the y of the points whose x lies in [xMin, xMax]; a
// logarithmic axis considers positive values only.
void WidenByPoints(const TFastPointList& points, double xMin, double xMax, bool log, double& min,
                   double& max) {
    const SeriesIndex& index = points.Index();
    const TFastPoint* p = points.data();
    const std::size_t n = points.size();
    // Unsorted points are scanned one by one. The negated tests also drop a NaN x and, on a
    // logarithmic axis, a NaN y.
    if (!index.Sorted()) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!(xMin <= p[i].X && p[i].X <= xMax)) continue;
            const double y = p[i].Y;
            if (log && !(y > 0)) continue;
            if (min > y) min = y;
            if (max < y) max = y;
        }
        return;
    }
    // Sorted by X: the points in the range form one stretch; the index gives
    // its extremes.
    const TFastPoint* first = std::partition_point(p, p + n, [&](const TFastPoint& q) { return q.X < xMin; });
    const TFastPoint* last =
        std::partition_point(first, p + n, [&](const TFastPoint& q) { return q.X <= xMax; });
    if (first >= last) return;
    const YSummary s =
        index.Query(p, static_cast<std::size_t>(first - p), static_cast<std::size_t>(last - p));
    const double low = log ? s.MinPos : s.Min;
    if (min > low) min = low;
    // A logarithmic axis takes the maximum only if it is positive.
    if (max < s.Max && (!log || s.Max > 0)) max = s.Max;
}

// Starts with an inverted range, so the first value taken in sets both bounds. If none comes, Min
// stays above Max and AxisValid refuses the axis. The logarithmic Max starts above zero to stay in
// the axis's domain.
void StartAutoscale(tfastaxis& a) {
    a.Min = 1e301;
    a.Max = a.Log ? 1e-300 : -1e301;
}

} // namespace

// X has to be settled first, whether autoscaled or fixed, because only points within its range
// widen Y and Y2. Series are numbered from 1.
void ComputeAutoscale(tfastaxis& xAxis, tfastaxis& yAxis, tfastaxis& y2Axis, const TFastSeriesArray& series) {
    if (xAxis.Autoscale) {
        StartAutoscale(xAxis);
        for (int n = 1; n <= kSeriesCount; ++n) {
            const TFastSeries& s = series[n];
            if (!s.Visible) continue;
            if (xAxis.Log) {
                if (xAxis.Min > s.XMinPos && s.XMinPos > 0) xAxis.Min = s.XMinPos;
                if (xAxis.Max < s.XMax && s.XMax > 0) xAxis.Max = s.XMax;
            } else {
                if (xAxis.Min > s.XMin) xAxis.Min = s.XMin;
                if (xAxis.Max < s.XMax) xAxis.Max = s.XMax;
            }
        }
    }
    if (yAxis.Autoscale) StartAutoscale(yAxis);
    if (y2Axis.Autoscale) StartAutoscale(y2Axis);
    for (int n = 1; n <= kSeriesCount; ++n) {
        const TFastSeries& s = series[n];
        if (!s.Visible) continue;
        // Stays null when the series' axis has a fixed range, so Min and Max set by hand are left
        // alone.
        tfastaxis* a = nullptr;
        if (s.Axis == 0 && yAxis.Autoscale)
            a = &yAxis;
        else if (s.Axis == 1 && y2Axis.Autoscale)
            a = &y2Axis;
        if (a) WidenByPoints(s.Points, xAxis.Min, xAxis.Max, a->Log, a->Min, a->Max);
    }
}
