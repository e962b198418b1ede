// Axis arithmetic without a widget: validity, tick steps, label texts, tick
// positions, the plot rectangle and the value/pixel mapping.
#include "chart/axis.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <cmath>
#include <limits>

namespace {

// Feeds hand-picked numbers to the axis functions and compares the results with values worked out
// beside them, so that a failure points at the arithmetic and not at painting. The tests follow
// the way a range takes: AxisValid accepts it, ChooseTickSteps turns pixel length and label width
// into steps, AxisScale gives pixels per unit, and ComputeLinearTicks or ComputeLogTicks place the
// ticks between the pixel bounds of a TickAxis. Expected pixels go through RoundEven as well,
// because ties would differ with another rounding. The tests share no changing state and can run
// in any order.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(AxisArithmetic, RoundIsTiesToEvenAndTruncTowardZero) {
    struct Case {
        double v;
        std::int64_t round, trunc;
    };
    // 0.5 and 2.5 go down while 1.5 goes up, which tells ties-to-even from the usual rounding away
    // from zero; -2.7 separates truncation (-2) from a floor (-3).
    for (const Case& c : {Case{0.5, 0, 0}, Case{1.5, 2, 1}, Case{2.5, 2, 2}, Case{-0.5, 0, 0},
                          Case{-1.5, -2, -1}, Case{-2.7, -3, -2}, Case{19.5, 20, 19}, Case{35.1, 35, 35}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundEven(c.v), c.round);
        EXPECT_EQ(Trunc64(c.v), c.trunc);
    }
    EXPECT_EQ(RoundEven(kNaN), 0);
    // Far outside the 64-bit range: the test asks for a positive result, so a big value must not
    // turn into a negative pixel, but it does not fix the number.
    EXPECT_GT(RoundEven(1e300), 0);
}

TEST(AxisArithmetic, Validity) {
    struct Case {
        double min, max;
        bool log, valid;
    };
    // A log axis needs Min above 0. The pair 1e301, -1e301 is what the extents of a series without
    // points look like, so an empty chart must count as invalid. In the last case both bounds are
    // finite, but their difference of 2e308 overflows a double.
    for (const Case& c :
         {Case{1, 100, false, true}, Case{-5, 5, false, true}, Case{-5, 5, true, false},
          Case{0, 5, true, false}, Case{0.04, 110000, true, true}, Case{5, 5, false, false},
          Case{7, 3, false, false}, Case{1e301, -1e301, false, false}, Case{1e301, 1e-300, true, false},
          Case{kNaN, 5, false, false}, Case{1, kInf, false, false}, Case{-1e308, 1e308, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " log " << c.log);
        EXPECT_EQ(AxisValid(c.min, c.max, c.log), c.valid);
    }
}

TEST(AxisArithmetic, ChooseTickSteps) {
    struct Case {
        int length, labelWidth;
        double range, major, minor;
    };
    // The major step must leave room for a label: 600 pixels over 100 give 60 pixels per 10,
    // enough for a label of 40 but not for one of 80, so the step becomes 20. With 654 pixels over
    // 109999.96, a step of 10000 gives 59.5 pixels, just short of 60, hence 20000. A negative
    // range counts by its size.
    for (const Case& c :
         {Case{600, 40, 100, 10, 1}, Case{600, 80, 100, 20, 10}, Case{654, 60, 109999.96, 20000, 10000},
          Case{654, 65, 109999.96, 20000, 10000}, Case{445, 40, 180, 20, 10}, Case{600, 40, -100, 10, 1},
          Case{600, 40, 1, 0.1, 0.01}, Case{400, 30, 7, 1, 0.1}}) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.labelWidth << " " << c.range);
        const TickSteps s = ChooseTickSteps(c.length, c.labelWidth, c.range);
        EXPECT_DOUBLE_EQ(s.MajorStep, c.major);
        EXPECT_DOUBLE_EQ(s.MinorStep, c.minor);
    }
}

TEST(AxisArithmetic, LabelDecimalsAndTexts) {
    struct Case {
        double step;
        int decimals;
    };
    // The number of decimals is not the fewest possible: step 0.1 gets two, so labels read 0.10,
    // 0.20, while 0.5 gets one. Steps of 1 and above get none.
    for (const Case& c : {Case{20000, 0}, Case{1, 0}, Case{0.5, 1}, Case{0.2, 2}, Case{0.1, 2}, Case{0.05, 2},
                          Case{0.01, 3}}) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(LabelDecimals(c.step), c.decimals);
    }
    EXPECT_EQ(TickText(0.2, 2), "0.20");
    EXPECT_EQ(TickText(-40, 0), "-40");
    EXPECT_EQ(TickText(100000, 0), "100000");
    EXPECT_EQ(DecadeText(-2), "0.01");
    EXPECT_EQ(DecadeText(-1), "0.1");
    EXPECT_EQ(DecadeText(0), "1");
    EXPECT_EQ(DecadeText(5), "100000");
    // The longer of the two bounds as text, with MM appended.
    EXPECT_EQ(ProbeText(0.04, 110000), "110000MM");
    EXPECT_EQ(ProbeText(-100, 10), "-100MM");
    EXPECT_EQ(ProbeText(10, 20), "20MM"); // equally long: the one of Max
}

// The X axis of a 655 x 446 chart on screen: origin (1, 1), 654 pixels wide.
TickAxis ScreenX() {
    TickAxis a;
    // Plot edges 39 and 615 count from the chart's origin, which itself sits at pixel 1; ticks
    // come out in the pixels of the whole widget.
    a.Origin = 1 + 39;
    a.Low = 1 + 39;
    a.High = 1 + 615;
    return a;
}

TEST(AxisArithmetic, LinearFullFrequencyRange) {
    const double min = 0.04, max = 110000;
    const double scale = AxisScale(min, max, false, 615 - 39);
    // The scale is 576 / 109999.96, about 0.00524 pixels per unit, so tick 0 lies 0.0002 pixels
    // left of Min. It still has to be drawn, which an exact comparison of values with Min would
    // prevent.
    const LinearTicks t = ComputeLinearTicks(min, max, scale, ChooseTickSteps(654, 60, max - min), ScreenX());
    EXPECT_EQ(t.MajorStep, 20000);
    EXPECT_EQ(t.MinorStep, 10000);
    EXPECT_EQ(t.Decimals, 0);
    ASSERT_EQ(t.Major.size(), 6u);
    for (std::size_t i = 0; i < t.Major.size(); ++i)
        EXPECT_EQ(t.Major[i].Value, 20000.0 * i);
    EXPECT_EQ(t.Major.front().Pixel, 40); // 0 stands on the left edge
    EXPECT_EQ(t.Major.back().Pixel, 40 + static_cast<int>(RoundEven((100000 - min) * scale)));
    EXPECT_EQ(TickText(t.Major[1].Value, t.Decimals), "20000");
    EXPECT_EQ(t.Minor.size(), 12u); // 0 .. 110000, the last less than half a pixel from the edge
    EXPECT_EQ(t.Minor.back(), 616);
    // FirstMajorTick is the unrounded distance in pixels from the origin, here -0.0002.
    EXPECT_LT(t.FirstMajorTick, 0);
    EXPECT_GT(t.FirstMajorTick, -0.5);
}

TEST(AxisArithmetic, LinearFirstTickRightOfEdgeIsNotDrawn) {
    // Min = 5 with step 10: the first tick (0) lies left of the edge.
    TickAxis where;
    where.Origin = 100;
    where.Low = 100;
    where.High = 300;
    // 200 pixels over 40 units make 5 pixels per unit: tick 10 lands on 100 + (10 - 5) x 5 = 125.
    const LinearTicks t = ComputeLinearTicks(5, 45, 5, TickSteps{10, 1}, where);
    ASSERT_FALSE(t.Major.empty());
    EXPECT_EQ(t.Major.front().Value, 10);
    EXPECT_EQ(t.Major.front().Pixel, 125);
    EXPECT_EQ(t.Major.back().Value, 40);
    // Tick 0 is missing from Major, yet its place (0 - 5) x 5 = -25 is still reported.
    EXPECT_DOUBLE_EQ(t.FirstMajorTick, -25);
    EXPECT_EQ(t.Minor.front(), 100); // minor tick 5 exactly on the edge
    EXPECT_EQ(t.Minor.back(), 300);  // and 45 on the other edge
}

TEST(AxisArithmetic, VerticalLinearTicksRunUpward) {
    // Low and High bound the pixels, not the values: Low is the upper edge. Offsets are subtracted
    // from Origin, so value 0 lands on 406 - 90 x 380 / 180 = 216.
    TickAxis where;
    where.Vertical = true;
    where.Origin = 406; // T0 + PlotRect.Bottom
    where.Low = 26;
    where.High = 406;
    const LinearTicks t = ComputeLinearTicks(-90, 90, 380.0 / 180, TickSteps{20, 10}, where);
    ASSERT_EQ(t.Major.size(), 9u); // -80 .. 80
    EXPECT_EQ(t.Major.front().Value, -80);
    EXPECT_EQ(t.Major.front().Pixel, static_cast<int>(RoundEven(406 - 10 * 380.0 / 180)));
    EXPECT_LT(t.Major.back().Pixel, t.Major.front().Pixel);
    EXPECT_EQ(t.Major[4].Value, 0);
    EXPECT_EQ(t.Major[4].Pixel, 216);
}

TEST(AxisArithmetic, LogFullFrequencyRange) {
    const double lmin = std::log10(0.04), lmax = std::log10(110000.0);
    const double scale = AxisScale(0.04, 110000, true, 615 - 39);
    const LogTicks t = ComputeLogTicks(lmin, lmax, scale, ScreenX());
    std::vector<int> drawn;
    // Decades outside the plot stay in the list with Drawn off, since their sub-decade ticks may
    // still fall inside it.
    for (const Decade& d : t.Decades)
        if (d.Drawn) drawn.push_back(d.Exponent);
    EXPECT_EQ(drawn, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    // Before the 0.1 decade: sub-decade ticks 0.05 .. 0.09 only
    const Decade& first = t.Decades.front();
    EXPECT_EQ(first.Exponent, -2);
    EXPECT_FALSE(first.Drawn);
    // The tick of 0.04 rounds to pixel 40, the left edge itself, and is left out; 0.05 to 0.09
    // remain.
    ASSERT_EQ(first.Sub.size(), 5u);
    for (std::size_t k = 0; k < first.Sub.size(); ++k)
        EXPECT_EQ(first.Sub[k], static_cast<int>(RoundEven(first.Pixel + std::log10(5.0 + k) * scale)));
    EXPECT_GT(first.Sub.front(), 40);
    EXPECT_LT(first.Sub.back(), t.Decades[1].Pixel);
    EXPECT_EQ(t.Decades[1].Pixel, static_cast<int>(RoundEven(40 + (1 - std::log10(0.04) - 2) * scale)));
}

TEST(AxisArithmetic, LogLessThanOneDecadeHasNoLabel) {
    TickAxis where;
    where.Origin = 40;
    where.Low = 40;
    where.High = 600;
    const double lmin = std::log10(2.0), lmax = std::log10(8.0);
    const LogTicks t = ComputeLogTicks(lmin, lmax, 560 / (lmax - lmin), where);
    std::size_t subs = 0;
    // The neighbouring decades miss the plot on both sides: with 930 pixels per decade, 1 lies at
    // -240 and 10 at 690, against edges of 40 and 600.
    for (const Decade& d : t.Decades) {
        EXPECT_FALSE(d.Drawn) << d.Exponent;
        subs += d.Sub.size();
    }
    EXPECT_EQ(subs, 5u); // 3 .. 7: the 2 and 8 lie on the edges
}

TEST(AxisArithmetic, LogBoundsInclusiveForDecadesStrictForSubDecades) {
    TickAxis where;
    where.Origin = 40;
    where.Low = 40;
    where.High = 240;
    // 1 .. 100 over 200 pixels: decades on both edges are drawn
    LogTicks t = ComputeLogTicks(0, 2, 100, where);
    ASSERT_EQ(t.Decades.size(), 5u); // i = -1 .. 3
    EXPECT_TRUE(t.Decades[1].Drawn);
    EXPECT_EQ(t.Decades[1].Pixel, 40);
    EXPECT_TRUE(t.Decades[3].Drawn);
    EXPECT_EQ(t.Decades[3].Pixel, 240);
    EXPECT_FALSE(t.Decades[4].Drawn);
    // 2 .. 200: the sub-decade tick of 2 lies exactly on the left edge
    t = ComputeLogTicks(std::log10(2.0), std::log10(200.0), 100, where);
    // The list begins one decade lower, so index 1 is the decade of 1. It lies at pixel 10, left
    // of the plot, but its ticks from 3 upward are inside.
    const Decade& d0 = t.Decades[1];
    EXPECT_EQ(d0.Exponent, 0);
    ASSERT_FALSE(d0.Sub.empty());
    EXPECT_EQ(d0.Sub.front(), static_cast<int>(RoundEven(d0.Pixel + std::log10(3.0) * 100)));
    EXPECT_EQ(d0.Sub.size(), 7u);
}

TEST(AxisArithmetic, VerticalSubDecadesStartOnePixelBelowTheDecade) {
    TickAxis where;
    where.Vertical = true;
    where.Origin = 400;
    where.Low = 100;
    where.High = 400;
    const LogTicks t = ComputeLogTicks(0, 3, 100, where);
    const Decade& d = t.Decades[1];
    EXPECT_EQ(d.Pixel, 400);
    EXPECT_TRUE(d.Drawn);
    ASSERT_EQ(d.Sub.size(), 8u);
    // The base is 401 although the decade itself stands at 400: the tick of 2 is at 401 - 30.1,
    // rounded to 371. Starting from 400 would give 370.
    EXPECT_EQ(d.Sub[0], static_cast<int>(RoundEven(401 - std::log10(2.0) * 100)));
    EXPECT_EQ(d.Sub[7], static_cast<int>(RoundEven(401 - std::log10(9.0) * 100)));
}

TEST(AxisArithmetic, FarOriginShiftsAndCullsAgainstShiftedPlot) {
    // Moving origin and bounds together must change nothing but the pixels. If culling used fixed
    // bounds, ticks would vanish from the moved axis.
    const TickAxis near = ScreenX();
    TickAxis far = near;
    far.Origin += 3000;
    far.Low += 3000;
    far.High += 3000;
    const double scale = AxisScale(0.04, 110000, true, 576);
    const LogTicks a = ComputeLogTicks(std::log10(0.04), std::log10(110000.0), scale, near);
    const LogTicks b = ComputeLogTicks(std::log10(0.04), std::log10(110000.0), scale, far);
    ASSERT_EQ(a.Decades.size(), b.Decades.size());
    for (std::size_t i = 0; i < a.Decades.size(); ++i) {
        EXPECT_EQ(a.Decades[i].Drawn, b.Decades[i].Drawn);
        // 3000 is even, so ties round the same way in both runs and the difference is exact.
        EXPECT_EQ(a.Decades[i].Pixel + 3000, b.Decades[i].Pixel);
        EXPECT_EQ(a.Decades[i].Sub.size(), b.Decades[i].Sub.size());
    }
    const LinearTicks la = ComputeLinearTicks(0.04, 110000, 576 / 109999.96, TickSteps{20000, 10000}, near);
    const LinearTicks lb = ComputeLinearTicks(0.04, 110000, 576 / 109999.96, TickSteps{20000, 10000}, far);
    ASSERT_EQ(la.Major.size(), lb.Major.size());
    EXPECT_EQ(la.Major.back().Pixel + 3000, lb.Major.back().Pixel);
}

TEST(AxisArithmetic, PlotRect) {
    tfastaxis x(nullptr), y(nullptr), y2(nullptr);
    // With the last argument 13 the margins fit 3 x 13 = 39 at the left, right and bottom and 2 x
    // 13 = 26 at the top: 654 - 39 = 615 and 445 - 39 = 406.
    EXPECT_EQ(ComputePlotRect(x, y, y2, 654, 445, 13), (TPlotRect{39, 26, 615, 406}));
    // A centered axis frees its margin: left and bottom shrink from 39 to 16.
    x.Centered = true;
    y.Centered = true;
    y2.Centered = true; // no effect on Y2
    EXPECT_EQ(ComputePlotRect(x, y, y2, 654, 445, 13), (TPlotRect{16, 26, 615, 429}));
    // Centered is still set, but being invisible wins: the margins drop to 3 and not to 16. The
    // top keeps its 26.
    x.Visible = y.Visible = y2.Visible = false;
    EXPECT_EQ(ComputePlotRect(x, y, y2, 654, 445, 13), (TPlotRect{3, 26, 651, 442}));
}

TEST(AxisArithmetic, ValueMapRoundTrip) {
    ValueMap m;
    m.L0 = 1;
    m.T0 = 1;
    m.Plot = TPlotRect{39, 26, 615, 406};
    m.XLo = 0.04;
    m.XScale = 576 / (110000 - 0.04);
    m.YLog = true;
    // With YLog set, YLo is an exponent: 1 stands for the value 10 at the bottom edge, pixel 1 +
    // 406. Three decades over 380 pixels bring 10000 to pixel 27.
    m.YLo = 1;
    m.YScale = 380 / 3.0;
    EXPECT_EQ(m.XToPixel(0.04), 40);
    EXPECT_EQ(m.XToPixel(110000), 616);
    EXPECT_EQ(m.YToPixel(10), 407);
    EXPECT_EQ(m.YToPixel(10000), 27);
    EXPECT_DOUBLE_EQ(m.PixelToX(40), 0.04);
    EXPECT_NEAR(m.PixelToX(328), 0.04 + 288 / m.XScale, 1e-9);
    // Going back raises 10 to a power, so a small tolerance replaces the exact comparison.
    EXPECT_NEAR(m.PixelToY(27), 10000, 1e-6);
}

} // namespace
