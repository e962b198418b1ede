// Autoscale: X from the series extents, Y and Y2 from the points inside the X
// range, log rules, and what leaves an axis invalid.
#include "chart/axis.h"
#include "chart/seriesindex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A model without a window: three axes and 25 series.
struct Model {
    tfastaxis x{nullptr}, y{nullptr}, y2{nullptr};
    TFastSeriesArray series;

    void Add(int n, double px, double py) {
        // the extents as AddPoint keeps them
        TFastSeries& s = series[n];
        s.Points.Append(px, py);
        // Written with a negation so that a NaN gets in: each comparison with it is false. It then
        // stays only until the next point, whose value replaces it in the same way. The maxima use
        // a plain > and ignore NaN.
        if (!(py >= s.YMin)) s.YMin = py;
        if (py > s.YMax) s.YMax = py;
        if (!(px >= s.XMin)) s.XMin = px;
        if (px > s.XMax) s.XMax = px;
        // The smallest value above zero, kept apart for log axes; a NaN fails px > 0 and is not
        // stored.
        if (!(px >= s.XMinPos) && px > 0) s.XMinPos = px;
        if (!(py >= s.YMinPos) && py > 0) s.YMinPos = py;
    }
    // Works on the axes in place: one without Autoscale keeps the Min and Max it was given and
    // serves as input, as the X range does for Y.
    void Run() { ComputeAutoscale(x, y, y2, series); }
};

TEST(Autoscale, YIgnoresPointsOutsideTheXRange) {
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        Model m;
        m.x.Min = 10;
        m.x.Max = 20;
        m.y.Autoscale = true;
        m.series[1].Visible = true;
        const double xs[] = {5, 10, 15, 18, 20, 25};
        const double ys[] = {1000, 4, 3, 7, 5, -50};
        for (int i = 0; i < 6; ++i) {
            // The same points in falling order of x, so that the result is also checked where the
            // points are not sorted.
            const int k = sorted ? i : 5 - i;
            m.Add(1, xs[k], ys[k]);
        }
        m.Run();
        EXPECT_EQ(m.y.Min, 3);
        EXPECT_EQ(m.y.Max, 7); // x = 10 and x = 20 count (bounds included)
        EXPECT_EQ(m.x.Min, 10);
    }
}

TEST(Autoscale, XFromStoredExtentsOfVisibleSeries) {
    Model m;
    m.x.Autoscale = true;
    m.series[1].Visible = true;
    m.Add(1, -3, 1);
    m.Add(1, 8, 1);
    m.Add(2, 100, 1); // invisible
    m.Run();
    EXPECT_EQ(m.x.Min, -3);
    EXPECT_EQ(m.x.Max, 8);
    m.x.Log = true;
    m.Run();
    // On a log axis the minimum -3 cannot be used, so XMinPos is taken, here 8, which is also the
    // maximum.
    EXPECT_EQ(m.x.Min, 8); // the smallest positive x
    EXPECT_EQ(m.x.Max, 8);
}

TEST(Autoscale, XWithoutVisibleSeriesIsInvalid) {
    Model m;
    m.x.Autoscale = true;
    m.Add(1, 1, 1);
    m.Run();
    // These are the starting bounds, which no series has replaced. The minimum lies above the
    // maximum, so AxisValid refuses them. With Log the maximum starts at 1e-300 instead.
    EXPECT_EQ(m.x.Min, 1e301);
    EXPECT_EQ(m.x.Max, -1e301);
    EXPECT_FALSE(AxisValid(m.x.Min, m.x.Max, m.x.Log));
    m.x.Log = true;
    m.Run();
    EXPECT_EQ(m.x.Max, 1e-300);
}

TEST(Autoscale, ConstantTraceGivesEqualBounds) {
    Model m;
    m.x.Min = 0;
    m.x.Max = 10;
    m.y.Autoscale = true;
    m.series[1].Visible = true;
    for (int i = 0; i <= 10; ++i)
        m.Add(1, i, 42);
    m.Run();
    // A flat trace is not widened, so Min equals Max and the axis counts as invalid.
    EXPECT_EQ(m.y.Min, 42);
    EXPECT_EQ(m.y.Max, 42);
    EXPECT_FALSE(AxisValid(m.y.Min, m.y.Max, false));
}

TEST(Autoscale, AxisNumbersOtherThanZeroAndOneAreIgnored) {
    Model m;
    m.x.Min = 0;
    m.x.Max = 10;
    m.y.Autoscale = m.y2.Autoscale = true;
    m.series[1].Visible = m.series[2].Visible = m.series[3].Visible = true;
    m.series[2].Axis = 1;
    // Axis 1 belongs to Y2 and 2 to neither axis; the values of a million would show in the bounds
    // if this series were counted.
    m.series[3].Axis = 2;
    m.Add(1, 1, 5);
    m.Add(1, 2, 6);
    m.Add(2, 1, -90);
    m.Add(2, 2, 90);
    m.Add(3, 1, 1e6);
    m.Add(3, 2, -1e6);
    m.Run();
    EXPECT_EQ(m.y.Min, 5);
    EXPECT_EQ(m.y.Max, 6);
    EXPECT_EQ(m.y2.Min, -90);
    EXPECT_EQ(m.y2.Max, 90);
}

TEST(Autoscale, LogAxisConsidersPositiveValuesOnly) {
    Model m;
    m.x.Min = 0;
    m.x.Max = 10;
    m.y.Autoscale = true;
    m.y.Log = true;
    m.series[1].Visible = true;
    m.Add(1, 1, -4);
    m.Add(1, 2, 0);
    m.Run();
    EXPECT_EQ(m.y.Min, 1e301);
    EXPECT_EQ(m.y.Max, 1e-300);
    EXPECT_FALSE(AxisValid(m.y.Min, m.y.Max, true));
    m.Add(1, 3, 0.5);
    m.Add(1, 4, 20);
    // Runs again on the same axis: the bounds must start afresh, and -4 and 0 still take no part.
    m.Run();
    EXPECT_EQ(m.y.Min, 0.5);
    EXPECT_EQ(m.y.Max, 20);
}

TEST(Autoscale, NaNValuesAndExtentsTakeNoPart) {
    Model m;
    m.x.Autoscale = true;
    m.y.Autoscale = true;
    m.series[1].Visible = m.series[2].Visible = true;
    m.Add(1, 1, 2);
    // Has to be the last point of series 1, as a later one would overwrite the NaN minima.
    m.Add(1, kNaN, kNaN); // XMin and YMin become NaN
    m.Add(2, 3, 4);
    m.Add(2, 5, kNaN);
    ASSERT_TRUE(std::isnan(m.series[1].XMin));
    m.Run();
    EXPECT_EQ(m.x.Min, 3); // the NaN extent compares false
    // The point at 5 has no y, yet its x counts. With X now 3 to 5, the point (1, 2) of series 1
    // falls outside, which leaves 4 as the only y.
    EXPECT_EQ(m.x.Max, 5);
    EXPECT_EQ(m.y.Min, 4);
    EXPECT_EQ(m.y.Max, 4);
}

TEST(Autoscale, IndexedAndPlainScanAgree) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-2, 50);
    Model sorted, unsorted;
    for (Model* m : {&sorted, &unsorted}) {
        m->y.Autoscale = true;
        m->y.Log = true;
        m->series[1].Visible = true;
    }
    std::vector<TFastPoint> pts(20000);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = {i * 0.01, u(rng)};
    for (const TFastPoint& p : pts)
        sorted.Add(1, p.X, p.Y);
    // The next x is 0, less than 1e9, so the order is broken from the second point on.
    unsorted.Add(1, 1e9, 1); // out of every range below; breaks the order
    for (const TFastPoint& p : pts)
        unsorted.Add(1, p.X, p.Y);
    // Makes sure the two models really differ in order; otherwise the comparison below would prove
    // nothing.
    ASSERT_TRUE(sorted.series[1].Points.Index().Sorted());
    ASSERT_FALSE(unsorted.series[1].Points.Index().Sorted());
    // The points run from 0 to 199.99, so some ranges can reach past either end or hold no point
    // at all.
    std::uniform_real_distribution<double> pick(-10, 210);
    for (int k = 0; k < 50; ++k) {
        double a = pick(rng), b = pick(rng);
        if (a > b) std::swap(a, b);
        for (Model* m : {&sorted, &unsorted}) {
            m->x.Min = a;
            m->x.Max = b;
            m->Run();
        }
        ASSERT_EQ(sorted.y.Min, unsorted.y.Min) << a << ".." << b;
        ASSERT_EQ(sorted.y.Max, unsorted.y.Max) << a << ".." << b;
    }
}

} // namespace
