/*
 * Turns points in time order and an optional tolerance band into two filled chart models, and maps
 * a mouse position back to a point. Both builders reset the model, compute the lines with
 * ComputeControlLines and fit the axis range to values and lines together. The control chart keeps
 * its lines as two-point overlays, which SpanLinesOverXRange stretches after a zoom; the histogram
 * draws its lines as series. ControlPointAt relies on the value series holding the points in their
 * given order, so that an index is good for both.
 */
#include "results/resultschart.h"

#include "chart/axis.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Hatching lines per histogram bar: enough to look filled at the usual sizes.
constexpr int kHatchLines = 16;

// A range with a margin of 5 % on both sides; a single value gets a range of
// its own size around it (1 around 0).
void SetPaddedRange(tfastaxis& axis, double lo, double hi) {
    // Values from 10 to 20 give a pad of 0.5 and an axis from 9.5 to 20.5; a lone value of 10
    // gives 9.5 to 10.5, which keeps the axis from having no length.
    double pad = (hi - lo) * 0.05;
    if (!(pad > 0)) pad = lo != 0 ? std::abs(lo) * 0.05 : 1;
    axis.Min = lo - pad;
    axis.Max = hi + pad;
}

// A chart with nothing in it: no series, no overlays, fixed axes, Y2 hidden.
void ResetChart(ChartModel& chart, const QString& title) {
    chart.ClearAll();
    // With the series hidden here, a builder only switches on those it uses: the limit lines of a
    // former histogram do not stay when the new one has no band.
    for (int n = 1; n <= kSeriesCount; ++n)
        chart.Series[n].Visible = false;
    chart.Overlays.clear();
    chart.Title = title.left(ChartModel::MaxTitleLength);
    for (tfastaxis* a : {&chart.XAxis, &chart.YAxis, &chart.Y2Axis}) {
        a->Autoscale = false;
        a->Log = false;
        a->Centered = false;
        a->Min = 0;
        a->Max = 1;
    }
    chart.YAxis.Grid = true;
    chart.XAxis.Grid = false;
    chart.Y2Axis.Visible = false;
    chart.XAxis.Visible = chart.YAxis.Visible = true;
}

TFastSeries& UseSeries(ChartModel& chart, int n, TColor color, int width, std::uint8_t style = psSolid) {
    TFastSeries& s = chart.Series[n];
    s.Visible = true;
    s.Axis = 0;
    s.Color = color;
    s.Width = width;
    s.Style = style;
    return s;
}

void AddOverlayLine(ChartModel& chart, double x0, double x1, double y, TColor color, int width,
                    std::uint8_t style) {
    TFastOverlay o;
    o.Curve.Visible = true;
    o.Curve.Color = color;
    o.Curve.Width = width;
    o.Curve.Style = style;
    o.Curve.Points.Append(x0, y);
    o.Curve.Points.Append(x1, y);
    o.DataSeries = kControlValueSeries;
    // The revision is read at this moment, so the values belong in the series before the first
    // line is added.
    o.DataRevision = chart.Series[kControlValueSeries].Points.Revision();
    chart.Overlays.push_back(std::move(o));
}

// The date as the Results page's table shows it, in local time.
QString LocalDate(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

// Linear interpolation between the order statistics around position q (n-1).
double Quantile(std::vector<double>& v, double q) {
    // v must not be empty, or size() - 1 would wrap around. The function reorders v, but a second
    // call on the same vector is fine, since only the values count.
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(pos);
    // nth_element leaves nothing smaller behind position i, so the next value in order is the
    // minimum of the rest, without a full sort. For 1, 2, 4, 8 and q = 0.25: pos = 0.75, i = 0, a
    // = 1, b = 2, result 1.75.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    const double a = v[i];
    if (i + 1 >= v.size()) return a;
    const double b = *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(i) + 1, v.end());
    return a + (pos - static_cast<double>(i)) * (b - a);
}

} // namespace

std::vector<double> PointValues(const std::vector<ResultPoint>& points) {
    std::vector<double> values;
    values.reserve(points.size());
    for (const ResultPoint& p : points)
        values.push_back(p.Value);
    return values;
}

ControlLines ComputeControlLines(const ResultStats& stats, std::optional<ToleranceBand> band) {
    ControlLines l;
    l.Mean = stats.Mean;
    // A mean of 10 and a deviation of 0.5 give 8.5 and 11.5.
    if (stats.Mean && stats.Sd) {
        l.Lower3Sd = *stats.Mean - 3 * *stats.Sd;
        l.Upper3Sd = *stats.Mean + 3 * *stats.Sd;
    }
    if (band) {
        // The tolerance is an absolute amount, not a share of the nominal value: 20 with 2 gives
        // 18 and 22.
        l.LowerLimit = band->Nominal - band->Tolerance;
        l.UpperLimit = band->Nominal + band->Tolerance;
    }
    return l;
}

void BuildControlChart(ChartModel& chart, const std::vector<ResultPoint>& points,
                       std::optional<ToleranceBand> band, const QString& quantityTitle) {
    ResetChart(chart, QStringLiteral("Control chart: ") + quantityTitle);
    chart.ShowPoints = true;
    chart.YAxis.Title = quantityTitle;
    chart.XAxis.Title = QStringLiteral("Sample no.");
    // The code below needs at least one point, as front() and back() are undefined on an empty
    // vector. The axes keep the range 0 to 1 from ResetChart.
    if (points.empty()) {
        chart.Title = QStringLiteral("No values");
        return;
    }
    chart.XAxis.Title = QStringLiteral("Sample no. (%1 .. %2)")
                            .arg(LocalDate(points.front().TimeMs), LocalDate(points.back().TimeMs))
                            .left(ChartModel::MaxTitleLength);

    const std::size_t n = points.size();
    // 200 values are still marked, 201 are not. ResultsCharts::Show repeats this test for the
    // legend, so the two must stay alike.
    const bool marked = n <= kMarkedPointsMax;
    chart.ShowPoints = marked;
    TFastSeries& values = UseSeries(chart, kControlValueSeries, kValueColor, 1);
    values.Points.reserve(n);
    double lo = points.front().Value, hi = lo;
    // These points wait until the y range is known, because the height of their bars depends on
    // it.
    std::vector<TFastPoint> outs;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i + 1), y = points[i].Value;
        values.Points.Append(x, y);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        if (band && OutOfBand(y, *band)) outs.push_back({x, y});
    }

    const ControlLines lines = ComputeControlLines(ComputeStats(PointValues(points), band), band);
    // One number of room on either side: 50 values stand at 1 to 50 on an axis from 0 to 51.
    const double x0 = 0, x1 = static_cast<double>(n + 1);
    AddOverlayLine(chart, x0, x1, *lines.Mean, kMeanColor, 1, psSolid);
    for (const auto& sd : {lines.Lower3Sd, lines.Upper3Sd})
        if (sd) AddOverlayLine(chart, x0, x1, *sd, kSigmaColor, 1, psDash);
    for (const auto& limit : {lines.LowerLimit, lines.UpperLimit})
        if (limit) AddOverlayLine(chart, x0, x1, *limit, kToleranceColor, 2, psSolid);
    // The mean needs no such step, as it lies between the values already counted.
    for (const auto& v : {lines.Lower3Sd, lines.Upper3Sd, lines.LowerLimit, lines.UpperLimit})
        if (v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    chart.XAxis.Min = x0;
    chart.XAxis.Max = x1;
    SetPaddedRange(chart.YAxis, lo, hi);

    // a point that is not a number between two marks lifts the pen
    TFastSeries& out = UseSeries(chart, kControlOutSeries, kOutColor, marked ? 2 : 3);
    // This uses the final range, so it has to follow SetPaddedRange: on an axis from 0 to 100 a
    // value of 40 becomes a bar from 38.5 to 41.5.
    const double half = (chart.YAxis.Max - chart.YAxis.Min) * 0.015;
    for (const TFastPoint& p : outs) {
        if (marked) {
            out.Points.Append(p.X, p.Y);
        } else {
            out.Points.Append(p.X, p.Y - half);
            out.Points.Append(p.X, p.Y + half);
        }
        out.Points.Append(kNaN, kNaN);
    }
}

void SpanLinesOverXRange(ChartModel& chart) {
    // The lines are level, so only their X changes. This has to run after a change of the x range
    // and before the repaint.
    for (TFastOverlay& o : chart.Overlays) {
        TFastPointList& line = o.Curve.Points;
        if (line.size() != 2) continue;
        line[0].X = chart.XAxis.Min;
        line[1].X = chart.XAxis.Max;
    }
}

std::optional<std::size_t> ControlPointAt(const ChartModel& chart, std::size_t pointCount, int L0, int T0,
                                          int x, int y, int radius) {
    const TFastPointList& pts = chart.Series[kControlValueSeries].Points;
    // The smaller count keeps the loop inside the series and the result inside the caller's
    // points.
    const std::size_t n = std::min(pointCount, pts.size());
    const ValueMap m = ValueMap::FromChart(chart, chart.YAxis, L0, T0);
    std::optional<std::size_t> best;
    // Starting at the squared radius makes the radius itself count: with 6 pixels, d = 36 is still
    // accepted as long as nothing was found.
    std::int64_t bestDistance = static_cast<std::int64_t>(radius) * radius;
    for (std::size_t i = 0; i < n; ++i) {
        const TFastPoint& p = pts[i];
        // Written as a negation so that a NaN coordinate, for which the comparisons are false, is
        // skipped too.
        if (!(p.X >= chart.XAxis.Min && p.X <= chart.XAxis.Max && p.Y >= chart.YAxis.Min &&
              p.Y <= chart.YAxis.Max))
            continue; // not drawn
        const std::int64_t dx = m.XToPixel(p.X) - x, dy = m.YToPixel(p.Y) - y;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < bestDistance || (!best && d == bestDistance)) { // the earlier of two equally near
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

HistogramBins ChooseBins(const std::vector<double>& values) {
    HistogramBins b;
    if (values.empty()) return b;
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    const double lo = *minIt, hi = *maxIt;
    const std::size_t n = values.size();
    // Equal values would give a width of 0 and a division by it below. Ten values of 50 get one
    // bin of width 5 from 47.5 to 52.5 with a count of 10.
    if (!(hi > lo)) {
        b.Width = lo != 0 ? std::abs(lo) * 0.1 : 1;
        b.Lo = lo - b.Width / 2;
        b.Counts.assign(1, static_cast<long long>(n));
        return b;
    }
    // A copy, because Quantile reorders its vector.
    std::vector<double> work(values);
    const double iqr = Quantile(work, 0.75) - Quantile(work, 0.25);
    // the finer of Freedman-Diaconis and Sturges: for a few values in two
    // clusters the quartiles alone gave a single bin
    const double sturges = std::ceil(std::log2(static_cast<double>(n))) + 1;
    // For 1000 values with a range of 10 and an IQR of 1.5, Sturges gives 10 + 1 = 11 bins; the
    // other rule gives a width of 3 / 10 = 0.3, so 34 bins, and wins. An IQR of 0 would give a
    // width of 0, so Sturges then decides alone.
    double bins =
        iqr > 0 ? std::max(sturges, std::ceil((hi - lo) / (2 * iqr / std::cbrt(static_cast<double>(n)))))
                : sturges;
    // The clamp comes before the cast, since one far outlier can make the quotient too large for
    // an integer.
    bins = std::clamp(bins, 1.0, static_cast<double>(kMaxBins));
    const auto k = static_cast<std::size_t>(bins);
    b.Lo = lo;
    b.Width = (hi - lo) / bins;
    b.Counts.assign(k, 0);
    for (double v : values) {
        // With lo = 0, hi = 10 and 4 bins the width is 2.5: a value of 5 goes to bin 2, and 10
        // gives i = 4, which the minimum turns into bin 3.
        const double i = std::floor((v - lo) / b.Width);
        ++b.Counts[std::min(k - 1, static_cast<std::size_t>(std::max(0.0, i)))];
    }
    return b;
}

void BuildHistogram(ChartModel& chart, const std::vector<ResultPoint>& points,
                    std::optional<ToleranceBand> band, const QString& quantityTitle) {
    ResetChart(chart, QStringLiteral("Histogram: ") + quantityTitle);
    chart.ShowPoints = false;
    chart.XAxis.Title = quantityTitle;
    chart.YAxis.Title = QStringLiteral("Count");
    if (points.empty()) {
        chart.Title = QStringLiteral("No values");
        return;
    }
    const std::vector<double> values = PointValues(points);
    const HistogramBins bins = ChooseBins(values);
    const long long top = *std::max_element(bins.Counts.begin(), bins.Counts.end());
    // The extra 10 % lets the vertical lines rise above the tallest bar.
    const double yMax = static_cast<double>(top) * 1.1;

    TFastSeries& fill = UseSeries(chart, kHistogramFillSeries, kFillColor, 1);
    TFastSeries& bars = UseSeries(chart, kHistogramBarSeries, kValueColor, 1);
    fill.Points.reserve(bins.Counts.size() * kHatchLines * 3);
    bars.Points.reserve(bins.Counts.size() * 4);
    for (std::size_t i = 0; i < bins.Counts.size(); ++i) {
        const double c = static_cast<double>(bins.Counts[i]);
        const double a = bins.Lo + bins.Width * static_cast<double>(i), b = a + bins.Width;
        bars.Points.Append(a, 0);
        bars.Points.Append(a, c);
        bars.Points.Append(b, c);
        bars.Points.Append(b, 0);
        if (c == 0) continue;
        // h = 0 and h = 16 would fall on the bar's edges, which the outline draws. The NaN after
        // each line lifts the pen.
        for (int h = 1; h < kHatchLines; ++h) {
            const double x = a + bins.Width * h / kHatchLines;
            fill.Points.Append(x, 0);
            fill.Points.Append(x, c);
            fill.Points.Append(kNaN, kNaN);
        }
    }

    double lo = bins.Lo, hi = bins.Hi();
    const ControlLines lines = ComputeControlLines(ComputeStats(values, band), band);
    // Each call also widens lo and hi, so a limit far from the values stays in view;
    // SetPaddedRange therefore has to come after the last call.
    auto vertical = [&](int series, double x, TColor color, int width) {
        TFastSeries& s = UseSeries(chart, series, color, width);
        s.Points.Append(x, 0);
        s.Points.Append(x, yMax);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    vertical(kHistogramMeanSeries, *lines.Mean, kMeanColor, 1);
    if (lines.LowerLimit) vertical(kHistogramLowerLimitSeries, *lines.LowerLimit, kToleranceColor, 2);
    if (lines.UpperLimit) vertical(kHistogramUpperLimitSeries, *lines.UpperLimit, kToleranceColor, 2);
    SetPaddedRange(chart.XAxis, lo, hi);
    chart.YAxis.Min = 0;
    chart.YAxis.Max = yMax;
}
