// The Results page's charts as models: histogram bins, the control chart's
// lines and red points, the point under the mouse, and the edge cases (no
// value, one value, equal values).
#include "chart/axis.h"
#include "chart/pens.h"
#include "results/resultschart.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// 2026-03-02 08:00 UTC, one hour apart
constexpr qint64 kStartMs = 1772438400000;

std::vector<ResultPoint> Points(const std::vector<double>& values) {
    std::vector<ResultPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back({kStartMs + static_cast<qint64>(i) * 3600000, values[i], QString("id-%1").arg(i)});
    return points;
}

std::vector<double> Xs(const TFastPointList& pts) {
    std::vector<double> xs;
    for (const TFastPoint& p : pts)
        if (!std::isnan(p.X)) xs.push_back(p.X);
    return xs;
}

// The overlay lines' y and colour, in the order drawn.
std::vector<std::pair<double, TColor>> OverlayLines(const ChartModel& c) {
    std::vector<std::pair<double, TColor>> lines;
    for (const TFastOverlay& o : c.Overlays) {
        EXPECT_EQ(o.Curve.Points.size(), 2u);
        EXPECT_EQ(o.Curve.Points[0].Y, o.Curve.Points[1].Y);
        lines.push_back({o.Curve.Points[0].Y, o.Curve.Color});
    }
    return lines;
}

QImage RenderImage(ChartModel& chart, int W = 600, int H = 400) {
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    chart.Render(p, 0, 0, W, H);
    return img;
}

std::vector<double> Range(int from, int to) {
    std::vector<double> values;
    for (int v = from; v <= to; ++v)
        values.push_back(v);
    return values;
}

struct BinCase {
    const char* Name;
    std::vector<double> Values;
    double Lo, Width;
    std::vector<long long> Counts;
};

TEST(ResultsHistogram, BinsFollowTheQuartilesAndKeepEveryValue) {
    const std::vector<BinCase> cases{
        // quartiles 2.75 and 6.25: width 2 * 3.5 / 8^(1/3) = 3.5, two bins
        // over 1 .. 8; Sturges' log2(8) + 1 = 4 bins are more
        {"eight in a row", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 1.75, {2, 2, 2, 2}},
        // the largest value counts into the last bin, not one beyond
        {"unsorted", {8, 1, 7, 2, 6, 3, 5, 4}, 1, 1.75, {2, 2, 2, 2}},
        // 100 values: the quartiles give 2 * 50 / 100^(1/3) = 21.5, so 5
        // bins over 1 .. 100, Sturges 8
        {"a hundred in a row", Range(1, 100), 1, 99.0 / 8, {13, 12, 13, 12, 12, 13, 12, 13}},
        // two clusters of three: the quartiles 1 and 10 alone gave one bin
        {"two clusters", {1, 1, 1, 10, 10, 10}, 1, 2.25, {3, 0, 0, 3}},
        // quartiles equal: Sturges, log2(8) + 1 = 4 bins over 1 .. 5
        {"quartiles equal", {1, 1, 1, 1, 1, 1, 1, 5}, 1, 1, {7, 0, 0, 1}},
        {"equal values", {5, 5, 5}, 4.75, 0.5, {3}},
        {"one value", {-2}, -2.1, 0.2, {1}},
        {"zero", {0}, -0.5, 1, {1}},
        {"none", {}, 0, 1, {}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HistogramBins b = ChooseBins(c.Values);
        EXPECT_DOUBLE_EQ(b.Lo, c.Lo);
        EXPECT_DOUBLE_EQ(b.Width, c.Width);
        EXPECT_EQ(b.Counts, c.Counts);
    }
}

TEST(ResultsHistogram, AnOutlierCannotMakeMoreThanTheBound) {
    std::vector<double> values(1000);
    std::iota(values.begin(), values.end(), 0.0);
    values.push_back(1e6); // Freedman-Diaconis would ask for about 10^4 bins
    const HistogramBins b = ChooseBins(values);
    ASSERT_EQ(b.Counts.size(), static_cast<std::size_t>(kMaxBins));
    EXPECT_EQ(b.Counts.front(), 1000);
    EXPECT_EQ(b.Counts.back(), 1);
    EXPECT_DOUBLE_EQ(b.Hi(), 1e6);
}

TEST(ResultsHistogram, ChartHasTheBarsTheMeanAndTheToleranceLimits) {
    ChartModel c;
    BuildHistogram(c, Points({1, 2, 3, 4, 5, 6, 7, 8}), ToleranceBand{4, 2}, "C [nF]");
    // each bar: up at its left edge, across at its count, down at its right edge
    const TFastPointList& bars = c.Series[kHistogramBarSeries].Points;
    ASSERT_EQ(bars.size(), 16u);
    const std::vector<std::pair<double, double>> expected{
        {1, 0},   {1, 2},   {2.75, 2}, {2.75, 0}, {2.75, 0}, {2.75, 2}, {4.5, 2}, {4.5, 0},
        {4.5, 0}, {4.5, 2}, {6.25, 2}, {6.25, 0}, {6.25, 0}, {6.25, 2}, {8, 2},   {8, 0}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_DOUBLE_EQ(bars[i].X, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(bars[i].Y, expected[i].second) << i;
    }
    EXPECT_EQ(Xs(c.Series[kHistogramMeanSeries].Points), (std::vector<double>{4.5, 4.5}));
    EXPECT_EQ(Xs(c.Series[kHistogramLowerLimitSeries].Points), (std::vector<double>{2, 2}));
    EXPECT_EQ(Xs(c.Series[kHistogramUpperLimitSeries].Points), (std::vector<double>{6, 6}));
    EXPECT_EQ(c.Series[kHistogramUpperLimitSeries].Color, kToleranceColor);
    EXPECT_EQ(c.XAxis.Title, "C [nF]");
    EXPECT_DOUBLE_EQ(c.YAxis.Min, 0);
    EXPECT_GE(c.YAxis.Max, 2);
    EXPECT_LT(c.XAxis.Min, 1);
    EXPECT_GT(c.XAxis.Max, 8);

    // a band wider than the values widens the x range to show it
    BuildHistogram(c, Points({1, 2, 3}), ToleranceBand{2, 10}, "C [nF]");
    EXPECT_LT(c.XAxis.Min, -8);
    EXPECT_GT(c.XAxis.Max, 12);
    // without a band no limit lines
    BuildHistogram(c, Points({1, 2, 3}), std::nullopt, "C [nF]");
    EXPECT_TRUE(c.Series[kHistogramLowerLimitSeries].Points.empty());
    EXPECT_TRUE(c.Series[kHistogramUpperLimitSeries].Points.empty());
}

TEST(ResultsControlChart, LinesAreTheMeanThreeSigmaAndTheLimits) {
    ChartModel c;
    // mean 11, sample sd sqrt(10 / 4)
    BuildControlChart(c, Points({10, 12, 11, 13, 9}), ToleranceBand{11, 1.5}, "keff [%]");
    const double sd = std::sqrt(2.5);
    const auto lines = OverlayLines(c);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0].first, 11);
    EXPECT_EQ(lines[0].second, kMeanColor);
    EXPECT_DOUBLE_EQ(lines[1].first, 11 - 3 * sd);
    EXPECT_DOUBLE_EQ(lines[2].first, 11 + 3 * sd);
    EXPECT_EQ(lines[2].second, kSigmaColor);
    EXPECT_DOUBLE_EQ(lines[3].first, 9.5);
    EXPECT_DOUBLE_EQ(lines[4].first, 12.5);
    EXPECT_EQ(lines[4].second, kToleranceColor);
    // the lines span the chart, and the chart shows every line and value
    for (const TFastOverlay& o : c.Overlays) {
        EXPECT_LE(o.Curve.Points[0].X, c.XAxis.Min);
        EXPECT_GE(o.Curve.Points[1].X, c.XAxis.Max);
    }
    EXPECT_LT(c.YAxis.Min, 11 - 3 * sd);
    EXPECT_GT(c.YAxis.Max, 11 + 3 * sd);
    // values by sample number in time order; the dates name the range
    EXPECT_EQ(Xs(c.Series[kControlValueSeries].Points), (std::vector<double>{1, 2, 3, 4, 5}));
    const QString day =
        QDateTime::fromMSecsSinceEpoch(kStartMs).date().toString(Qt::ISODate); // local, as the table
    EXPECT_EQ(c.XAxis.Title, "Sample no. (" + day + " .. " + day + ")");
    EXPECT_EQ(c.YAxis.Title, "keff [%]");
    EXPECT_TRUE(c.ShowPoints);
}

struct RedCase {
    const char* Name;
    std::vector<double> Values;
    std::optional<ToleranceBand> Band;
    std::vector<double> RedSamples; // sample numbers
};

TEST(ResultsControlChart, PointsOutOfToleranceAreRed) {
    const std::vector<RedCase> cases{
        {"on a limit is out", {9, 11, 10, 9.0001, 10.9999}, ToleranceBand{10, 1}, {1, 2}},
        {"beyond both limits", {8, 10, 12, 10.5}, ToleranceBand{10, 1}, {1, 3}},
        {"all inside", {9.5, 10, 10.5}, ToleranceBand{10, 1}, {}},
        {"all outside", {20, 21, -3}, ToleranceBand{10, 1}, {1, 2, 3}},
        {"no band", {8, 10, 12}, std::nullopt, {}},
    };
    for (const RedCase& rc : cases) {
        SCOPED_TRACE(rc.Name);
        ChartModel c;
        BuildControlChart(c, Points(rc.Values), rc.Band, "C [nF]");
        const TFastSeries& red = c.Series[kControlOutSeries];
        EXPECT_EQ(Xs(red.Points), rc.RedSamples);
        if (!rc.RedSamples.empty()) {
            EXPECT_EQ(red.Color, kOutColor);
        }
        // every red point stands alone: a point that is not a number follows it
        for (std::size_t i = 1; i < red.Points.size(); i += 2)
            EXPECT_TRUE(std::isnan(red.Points[i].X));
    }
}

TEST(ResultsControlChart, OneValueEqualValuesAndNoneDrawValidCharts) {
    struct Case {
        const char* Name;
        std::vector<double> Values;
        std::size_t Overlays; // the mean and the limits; the sigma lines from two values on
    };
    const std::vector<Case> cases{
        {"none", {}, 0},
        {"one value", {7}, 3},
        {"equal values", {7, 7, 7}, 5},
        {"zeros", {0, 0}, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        ChartModel control, histogram;
        BuildControlChart(control, Points(k.Values), ToleranceBand{7, 1}, "eps");
        BuildHistogram(histogram, Points(k.Values), ToleranceBand{7, 1}, "eps");
        EXPECT_EQ(control.Overlays.size(), k.Overlays);
        for (ChartModel* c : {&control, &histogram}) {
            EXPECT_TRUE(AxisValid(c->XAxis.Min, c->XAxis.Max, false));
            EXPECT_TRUE(AxisValid(c->YAxis.Min, c->YAxis.Max, false));
        }
        EXPECT_EQ(control.Title, k.Values.empty() ? QString("No values") : QString("Control chart: eps"));
        EXPECT_EQ(histogram.Title, k.Values.empty() ? QString("No values") : QString("Histogram: eps"));
        if (k.Values.size() > 1) { // sd 0: both sigma lines on the mean
            const auto lines = OverlayLines(control);
            EXPECT_EQ(lines[1].first, k.Values[0]);
            EXPECT_EQ(lines[2].first, k.Values[0]);
        }
        // the values are inside the y range
        for (double v : k.Values) {
            EXPECT_LT(control.YAxis.Min, v);
            EXPECT_GT(control.YAxis.Max, v);
        }
    }
}

TEST(ResultsControlChart, RedPointsAreRedInThePictureAndThePointUnderTheMouseIsFound) {
    ChartModel c;
    const std::vector<double> values{10, 10.2, 9.9, 12.5, 10.1, 9.8, 10, 7.5};
    BuildControlChart(c, Points(values), ToleranceBand{10, 2}, "C [nF]");
    const QImage img = RenderImage(c);
    const ValueMap m = ValueMap::FromChart(c, c.YAxis, 0, 0);
    const QRgb red = ToQColor(kOutColor).rgb(), blue = ToQColor(kValueColor).rgb();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int x = static_cast<int>(m.XToPixel(static_cast<double>(i + 1)));
        const int y = static_cast<int>(m.YToPixel(values[i]));
        // the square's outline two pixels beside the point
        int redPixels = 0, bluePixels = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                redPixels += img.pixel(x + dx, y + dy) == red;
                bluePixels += img.pixel(x + dx, y + dy) == blue;
            }
        const bool out = values[i] <= 8 || values[i] >= 12;
        EXPECT_EQ(redPixels > 4, out) << i;
        EXPECT_EQ(bluePixels > 4, !out) << i;
        // the point is found from a pixel beside it, and not from far away
        EXPECT_EQ(ControlPointAt(c, values.size(), 0, 0, x + 2, y - 1, 6), i);
    }
    EXPECT_EQ(ControlPointAt(c, values.size(), 0, 0, 5, 5, 6), std::nullopt);
}

TEST(ResultsControlChart, ManyValuesAreALineWithRedBarsOutOfTolerance) {
    // 2000 values inside 10 +- 2, two of them out
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i)
        values.push_back(10 + std::sin(i * 0.1));
    values[500] = 13;
    values[1500] = 6;
    ChartModel c;
    BuildControlChart(c, Points(values), ToleranceBand{10, 2}, "C [nF]");
    EXPECT_FALSE(c.ShowPoints);
    const TFastPointList& red = c.Series[kControlOutSeries].Points;
    ASSERT_EQ(red.size(), 6u);
    const double half = (c.YAxis.Max - c.YAxis.Min) * 0.015;
    for (std::size_t k = 0; k < 2; ++k) {
        const double x = k == 0 ? 501 : 1501, y = k == 0 ? 13 : 6;
        EXPECT_EQ(red[3 * k].X, x);
        EXPECT_EQ(red[3 * k + 1].X, x);
        EXPECT_DOUBLE_EQ(red[3 * k].Y, y - half);
        EXPECT_DOUBLE_EQ(red[3 * k + 1].Y, y + half);
        EXPECT_TRUE(std::isnan(red[3 * k + 2].X));
    }
    // red where the two are, and nowhere else in the plot
    const QImage img = RenderImage(c);
    const ValueMap m = ValueMap::FromChart(c, c.YAxis, 0, 0);
    const QRgb redPixel = ToQColor(kOutColor).rgb();
    int near = 0, all = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != redPixel) continue;
            ++all;
            for (const auto& [vx, vy] : {std::pair{501.0, 13.0}, std::pair{1501.0, 6.0}})
                near += std::abs(x - m.XToPixel(vx)) <= 2 && std::abs(y - m.YToPixel(vy)) <= 6;
        }
    EXPECT_GT(near, 10);
    EXPECT_EQ(near, all);
    EXPECT_EQ(ControlPointAt(c, values.size(), 0, 0, static_cast<int>(m.XToPixel(1501)),
                             static_cast<int>(m.YToPixel(6)), 6),
              1500u);
}

} // namespace
