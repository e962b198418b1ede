// The chart's mouse rules without a window: columns to frequencies, the
// columns the cursor line and the band may take, the band that zooms, and the
// zoom history.
#include "evaluation/graphmouse.h"
#include "instrument/measuringstate.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr TPlotRect kPlot{60, 20, 460, 300}; // 400 pixels wide

TEST(ColumnToKHz, LinearWithTheLeftEdgeRule) {
    struct Case {
        int x;
        double kHz;
    };
    // 100 .. 500 kHz over 400 pixels: one kHz per pixel
    for (const Case c : {Case{60, 100}, Case{61, 100}, Case{62, 102}, Case{160, 200}, Case{459, 499},
                         Case{460, 500}, Case{40, 80}}) {
        EXPECT_DOUBLE_EQ(ColumnToKHz(c.x, kPlot, 100, 500), c.kHz) << c.x;
    }
    // the two leftmost columns give the window's start exactly, whatever it is
    for (const double start : {0.04, 123.456789, 1e-7}) {
        EXPECT_EQ(ColumnToKHz(60, kPlot, start, 110000), start);
        EXPECT_EQ(ColumnToKHz(61, kPlot, start, 110000), start);
    }
    // before any rendering the plot has no width: no division by zero
    EXPECT_EQ(ColumnToKHz(5, TPlotRect{}, 0.04, 110000), 0.04);
}

TEST(Columns, LimitedToThePlot) {
    struct Case {
        int x, press, move, release;
    };
    const Case cases[] = {
        {-100, 61, 61, 60},   {60, 60, 61, 60},     {61, 61, 61, 61},      {300, 300, 300, 300},
        {460, 460, 460, 460}, {461, 459, 460, 460}, {2000, 459, 460, 460},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PressColumn(c.x, kPlot), c.press) << c.x;
        EXPECT_EQ(MoveColumn(c.x, kPlot), c.move) << c.x;
        EXPECT_EQ(ReleaseColumn(c.x, kPlot), c.release) << c.x;
    }
}

TEST(Band, OrderedAndZoomingFromSixPixels) {
    struct Case {
        int x0, x1;
        ColumnBand band;
        bool zooms;
    };
    const Case cases[] = {
        {100, 100, {100, 100}, false}, {100, 105, {100, 105}, false}, {105, 100, {100, 105}, false},
        {100, 106, {100, 106}, true},  {106, 100, {100, 106}, true},  {300, 80, {80, 300}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderedBand(c.x0, c.x1), c.band) << c.x0 << " " << c.x1;
        EXPECT_EQ(ZoomsIn(OrderedBand(c.x0, c.x1)), c.zooms) << c.x0 << " " << c.x1;
    }
}

TEST(ZoomHistory, FiftyLevelsTheTopEntryReplaced) {
    MeasuringState m;
    m.ZoomStack[0] = ZoomEntry{110000, 0.04}; // the full range as the session starts
    for (int i = 1; i <= 51; ++i)
        PushZoom(m.ZoomStack, m.ZoomLevel, i, 1000 - i);
    EXPECT_EQ(m.ZoomLevel, 50);
    EXPECT_EQ(m.ZoomStack[0].Start, 0.04); // the full range stays
    EXPECT_EQ(m.ZoomStack[0].Stop, 110000);
    EXPECT_EQ(m.ZoomStack[49].Start, 49);
    EXPECT_EQ(m.ZoomStack[50].Start, 51); // the 51st replaced the 50th
    EXPECT_EQ(m.ZoomStack[50].Stop, 949);
    int steps = 0;
    while (PopZoom(m.ZoomLevel))
        ++steps;
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(m.ZoomLevel, 0);
    EXPECT_FALSE(PopZoom(m.ZoomLevel)); // at level 0 nothing happens
    EXPECT_EQ(m.ZoomLevel, 0);
}

TEST(ZoomHistory, ShortStack) {
    std::vector<ZoomEntry> stack(2);
    std::int32_t level = 0;
    PushZoom(stack, level, 5, 7);
    PushZoom(stack, level, 6, 7);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(stack[1].Start, 6);
    EXPECT_EQ(stack[1].Stop, 7);
}

} // namespace
