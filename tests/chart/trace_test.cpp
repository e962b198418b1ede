// From points to polylines: the pen-up rules, and the per-column reduction,
// whose picture must equal the one of drawing every segment.
#include "chart/pens.h"
#include "chart/seriesindex.h"
#include "chart/seriestrace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// With the default size, maps onto X pixels 20 to 520 and Y pixels 320 up to 20. YOrigin is the
// bottom edge, since image rows grow downwards while larger values go up. For ranges 0 to 10 the
// scales are 50 and 30, so (5, 5) lands on (270, 170).
SeriesMapping LinearMap(double x0, double x1, double y0, double y1, int width = 500, int height = 300) {
    SeriesMapping m;
    m.XLo = x0;
    m.XHi = x1;
    m.XScale = width / (x1 - x0);
    m.XOrigin = 20;
    m.YLo = y0;
    m.YHi = y1;
    m.YScale = height / (y1 - y0);
    m.YOrigin = 20 + height;
    return m;
}

TFastPointList Points(std::initializer_list<TFastPoint> pts) {
    TFastPointList list;
    for (const TFastPoint& p : pts)
        list.Append(p.X, p.Y);
    return list;
}

std::vector<std::size_t> RunSizes(const Polylines& l) {
    std::vector<std::size_t> sizes;
    for (std::size_t r = 0; r < l.RunCount(); ++r)
        sizes.push_back(l.RunSize(r));
    return sizes;
}

QImage Draw(const Polylines& l, const QPen& pen) {
    // Larger than the mapped area by a margin on every side, so a two-pixel pen is not clipped.
    QImage img(560, 360, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(pen);
    DrawSegments(p, l);
    return img;
}

int DifferingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int InkPixels(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

TEST(SeriesTrace, PenUpRules) {
    SeriesMapping m = LinearMap(0, 10, 0, 10);
    QPoint q;
    EXPECT_TRUE(m.Map(0, 0, q));
    EXPECT_EQ(q, QPoint(20, 320));
    EXPECT_TRUE(m.Map(10, 10, q)); // range ends included
    EXPECT_EQ(q, QPoint(520, 20));
    EXPECT_FALSE(m.Map(-0.001, 5, q));
    EXPECT_FALSE(m.Map(5, 10.001, q));
    EXPECT_FALSE(m.Map(kNaN, 5, q));
    EXPECT_FALSE(m.Map(5, kNaN, q));
    // On a logarithmic axis the limits are themselves logarithms: -1 to 2 stands for 0.1 to 100,
    // at 100 pixels per decade. The value 1 has logarithm 0, one decade above the bottom, so it
    // lands 100 pixels up.
    m.YLog = true;
    m.YLo = -1;
    m.YHi = 2;
    m.YScale = 100;
    EXPECT_FALSE(m.Map(5, 0, q));
    EXPECT_FALSE(m.Map(5, -3, q));
    EXPECT_TRUE(m.Map(5, 1, q));
    EXPECT_EQ(q.y(), 320 - 100);
}

TEST(SeriesTrace, OutOfRangePointBreaksTheLine) {
    const SeriesMapping m = LinearMap(0, 10, 0, 10);
    // The lone point between two points out of range gets no line at all.
    const TFastPointList pts = Points({{1, 5}, {2, 5}, {3, 50}, {4, 5}, {5, 60}, {6, 5}, {7, 5}, {8, 5}});
    Polylines all, reduced;
    TraceAll(pts, m, all);
    TraceReduced(pts, m, reduced);
    // X 1 and 2 form the first run, X 6 to 8 the second. The lone X 4 leaves no vertex, which is
    // why Points[2] below is X 6, at 20 + 6 * 50 = 320.
    EXPECT_EQ(RunSizes(all), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(RunSizes(reduced), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(all.Points[0], QPoint(70, 170));
    EXPECT_EQ(all.Points[2], QPoint(320, 170));
}

TEST(SeriesTrace, ReductionKeepsFourVerticesPerColumn) {
    // 100000 sorted points over 500 columns
    TFastPointList pts;
    for (int i = 0; i < 100000; ++i)
        pts.Append(i * 1e-4, 5 + 4 * std::sin(i * 0.37));
    const SeriesMapping m = LinearMap(0, 10, 0, 10);
    Polylines reduced;
    TraceReduced(pts, m, reduced);
    EXPECT_EQ(reduced.RunCount(), 1u);
    // Pixels 20 to 520 make 501 columns. With some 200 points in each and a curve swinging between
    // 1 and 9, lowest and highest differ, so two vertices per column are the least to expect.
    EXPECT_LE(reduced.Points.size(), 4u * 501);
    EXPECT_GE(reduced.Points.size(), 2u * 500);
}

// Points built to hit every branch: gaps, values out of range, NaN, values
// on a logarithmic axis at or below zero, long sorted stretches in which the
// index is used, and columns with a single pixel.
TFastPointList TrickySorted(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> u(0, 1);
    TFastPointList pts;
    for (int i = 0; i < n; ++i) {
        // X runs from -0.5 to almost 9.5 and the curve below from about 0.05 to 20 before noise,
        // so the points leave the picture test's linear ranges, 0 to 9 and 0.1 to 15, at both
        // ends.
        const double x = 10.0 * i / n - 0.5;
        double y = std::exp(3 * std::sin(x * 2.1)) + 0.5 * u(rng);
        // One draw picks among the odd values, each about once in 1000 points; the zeros instead
        // come three in a row every 5000.
        const double r = u(rng);
        if (r < 0.001)
            y = kNaN;
        else if (r < 0.002)
            y = -1;
        else if (r < 0.003)
            y = 1e6;
        else if (i % 5000 < 3)
            y = 0;
        pts.Append(x, y);
    }
    return pts;
}

struct PictureCase {
    const char* name;
    bool sorted;
    bool yLog;
    bool xLog;
};

class ReducedPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ReducedPicture, EqualsDrawingEverySegment) {
    const PictureCase& c = GetParam();
    std::mt19937 rng(1234);
    TFastPointList pts = TrickySorted(rng, 60000);
    if (!c.sorted) {
        // Unsorted: stretches run back and forth.
        TFastPointList shuffled;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const std::size_t block = i / 700;
            // Odd blocks of 700 are read backwards: i = 700 takes point 1399 and i = 1399 takes
            // point 700. The last block holds only 500 points, so its first 200 indices lie past
            // the end and std::min repeats the last point for them.
            const std::size_t j = (block % 2) ? block * 700 + (699 - i % 700) : i;
            const TFastPoint& p = pts[std::min(j, pts.size() - 1)];
            shuffled.Append(p.X, p.Y);
        }
        pts = shuffled;
    }
    // Guards the case itself: a shuffle that left the data in order would test sorted input once
    // more.
    ASSERT_EQ(pts.Index().Sorted(), c.sorted);
    SeriesMapping m = LinearMap(0, 9, 0.1, 15);
    if (c.yLog) {
        m.YLog = true;
        m.YLo = std::log10(0.1);
        m.YHi = std::log10(15.0);
        // The scale has to follow from the logarithmic limits, so that the same 300 pixels cover
        // log10(150), about 2.18 decades.
        m.YScale = 300 / (m.YHi - m.YLo);
    }
    if (c.xLog) {
        m.XLog = true;
        m.XLo = std::log10(0.05);
        m.XHi = std::log10(9.0);
        m.XScale = 500 / (m.XHi - m.XLo);
    }
    Polylines all, reduced;
    TraceAll(pts, m, all);
    TraceReduced(pts, m, reduced);
    // Equal pictures would prove little if the reduction kept most of the points.
    EXPECT_LT(reduced.Points.size(), all.Points.size() / 4);

    const QImage thinAll = Draw(all, ChartPen(clRed, 1));
    const QImage thinReduced = Draw(reduced, ChartPen(clRed, 1));
    EXPECT_GT(InkPixels(thinAll), 1000);
    EXPECT_EQ(DifferingPixels(thinAll, thinReduced), 0);
    // Wider pens: only pixels around the joins may differ.
    const QImage wideAll = Draw(all, ChartPen(clRed, 2));
    const QImage wideReduced = Draw(reduced, ChartPen(clRed, 2));
    EXPECT_LT(DifferingPixels(wideAll, wideReduced), InkPixels(wideAll) / 100);
}

// Each name becomes part of a test name, so it must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReducedPicture,
                         testing::Values(PictureCase{"sortedLinear", true, false, false},
                                         PictureCase{"sortedLogY", true, true, false},
                                         PictureCase{"sortedLogXY", true, true, true},
                                         PictureCase{"unsortedLogY", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeriesTrace, PointsOnOnePixelStillDrawIt) {
    const SeriesMapping m = LinearMap(0, 10, 0, 10);
    const TFastPointList pts = Points({{5, 5}, {5.0001, 5.0001}, {5.0002, 5}});
    Polylines all, reduced;
    TraceAll(pts, m, all);
    TraceReduced(pts, m, reduced);
    const QImage a = Draw(all, ChartPen(clRed, 1));
    const QImage b = Draw(reduced, ChartPen(clRed, 1));
    // The three points lie within 0.01 pixel of each other, so the run has no length; it must
    // still leave its one pixel.
    EXPECT_EQ(InkPixels(a), 1);
    EXPECT_EQ(DifferingPixels(a, b), 0);
}

TEST(SeriesTrace, IndexRebuiltAfterChanges) {
    TFastPointList pts;
    for (int i = 0; i < 1000; ++i)
        pts.Append(i, i % 7);
    EXPECT_TRUE(pts.Index().Sorted());
    YSummary s = pts.Index().Query(pts.data(), 0, pts.size());
    EXPECT_EQ(s.Max, 6);
    // SetY must mark the index as out of date, or the next Query would still report 6.
    pts.SetY(500, 99);
    s = pts.Index().Query(pts.data(), 0, pts.size());
    EXPECT_EQ(s.Max, 99);
    // X 2000 at index 10 is followed by 11, which breaks the order. The write goes through a plain
    // reference, so handing that reference out has to be what outdates the index.
    pts[10].X = 2000; // through the non-const accessor
    EXPECT_FALSE(pts.Index().Sorted());
    pts.SortByX();
    EXPECT_TRUE(pts.Index().Sorted());
}

TEST(SeriesIndexQuery, MatchesAPlainScan) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5, 5);
    std::vector<TFastPoint> pts(5000);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = {static_cast<double>(i), i % 997 == 0 ? kNaN : u(rng)};
    SeriesIndex index;
    index.Build(pts.data(), pts.size());
    // Includes pts.size(), as b is an exclusive end. Equal picks give an empty range, whose result
    // must match an untouched YSummary.
    std::uniform_int_distribution<std::size_t> pick(0, pts.size());
    for (int k = 0; k < 300; ++k) {
        std::size_t a = pick(rng), b = pick(rng);
        if (a > b) std::swap(a, b);
        YSummary expected;
        for (std::size_t i = a; i < b; ++i)
            expected.Add(pts[i].Y);
        const YSummary got = index.Query(pts.data(), a, b);
        ASSERT_EQ(got.Min, expected.Min) << a << ".." << b;
        ASSERT_EQ(got.Max, expected.Max);
        ASSERT_EQ(got.MinPos, expected.MinPos);
        // NaN is reported through this flag and has to stay out of the other figures: a NaN in Min
        // would fail the equality above even against another NaN.
        ASSERT_EQ(got.HasNaN, expected.HasNaN);
    }
}

} // namespace
