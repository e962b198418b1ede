// The chart model: defaults, extents kept by AddPoint, sorting, clearing,
// property setters.
#include "chart/fastgraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// An empty series holds its extents inverted, maxima at -1e301 and minima at 1e301, so the first
// point of ordinary size replaces both. The comparison is exact because these values are assigned,
// not computed.
void ExpectResetExtents(const TFastSeries& s) {
    EXPECT_EQ(s.XMax, -1e301);
    EXPECT_EQ(s.XMin, 1e301);
    EXPECT_EQ(s.XMinPos, 1e301);
    EXPECT_EQ(s.YMax, -1e301);
    EXPECT_EQ(s.YMin, 1e301);
    EXPECT_EQ(s.YMinPos, 1e301);
}

TEST(ChartModel, Defaults) {
    TFastGraph g;
    EXPECT_EQ(g.Title, "FastGraph v1.0f");
    EXPECT_EQ(g.FormatTag, "FG1.0f");
    EXPECT_EQ(g.TitleFontSize, 16);
    EXPECT_EQ(g.BackgroundColor, clWhite);
    EXPECT_EQ(g.LineColor, clBlack);
    EXPECT_EQ(g.GridColor, clGray);
    EXPECT_FALSE(g.ShowPoints);
    EXPECT_TRUE(g.Comments.isEmpty());
    EXPECT_EQ(g.font().family(), "Arial");
    EXPECT_EQ(g.font().pointSize(), 10);
    EXPECT_EQ(g.PlotRect, TPlotRect{});

    struct AxisCase {
        // Held by reference, so the checks, the one on Graph above all, look at the chart's own
        // axis and not at a copy.
        const tfastaxis& axis;
        const char* title;
        double max;
    };
    for (const AxisCase& c : {AxisCase{g.XAxis, "X-axis", 100}, AxisCase{g.YAxis, "Y-axis", 100},
                              AxisCase{g.Y2Axis, "Y2-axis", 10}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.axis.Title, c.title);
        EXPECT_EQ(c.axis.Min, 1);
        EXPECT_EQ(c.axis.Max, c.max);
        EXPECT_FALSE(c.axis.Log || c.axis.Autoscale || c.axis.Grid || c.axis.Centered);
        EXPECT_TRUE(c.axis.Visible);
        EXPECT_EQ(c.axis.TitleColor, clBlack);
        EXPECT_EQ(c.axis.Graph, &g);
    }

    // Series count from 1, hence n - 1 below: series 4 takes colors[3], clYellow, and series 5
    // falls back to clBlack before the array is read past its end.
    const TColor colors[] = {clRed, clBlue, clGreen, clYellow};
    for (int n = 1; n <= 25; ++n) {
        SCOPED_TRACE(n);
        const TFastSeries& s = g.Series[n];
        EXPECT_TRUE(s.Points.empty());
        EXPECT_FALSE(s.Visible);
        EXPECT_EQ(s.Axis, 0);
        EXPECT_EQ(s.Color, n <= 4 ? colors[n - 1] : clBlack);
        EXPECT_EQ(s.Style, psSolid);
        EXPECT_EQ(s.Width, 1);
        ExpectResetExtents(s);
    }
}

TEST(ChartModel, ColoursAreBgr) {
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clBlue), QColor(0, 0, 255));
    // Red sits in the low byte: 0x12 lands at the bottom, 0x34 in the middle and 0x56 on top,
    // which gives 0x563412.
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(ChartModel, AddPointKeepsOrderAndExtents) {
    TFastGraph g;
    g.AddPoint(3, 5, -1);
    g.AddPoint(3, 2, 7);
    g.AddPoint(3, 9, 0.5);
    const TFastSeries& s = g.Series[3];
    ASSERT_EQ(s.Points.size(), 3u);
    // The list keeps insertion order, so the point with the smallest X stays second.
    EXPECT_EQ(s.Points[1].X, 2);
    EXPECT_EQ(s.Points[1].Y, 7);
    EXPECT_EQ(s.XMin, 2);
    EXPECT_EQ(s.XMax, 9);
    EXPECT_EQ(s.XMinPos, 2);
    EXPECT_EQ(s.YMin, -1);
    EXPECT_EQ(s.YMax, 7);
    // YMin is -1, but the positive minimum passes over it and takes the smallest value above zero.
    EXPECT_EQ(s.YMinPos, 0.5);
}

TEST(ChartModel, NonPositiveValuesNeverEnterPositiveMinima) {
    TFastGraph g;
    // Y is exactly zero, the edge case: it sets YMin and YMax but, having no logarithm, must stay
    // out of YMinPos.
    g.AddPoint(1, -2, 0);
    const TFastSeries& s = g.Series[1];
    EXPECT_EQ(s.XMin, -2);
    EXPECT_EQ(s.YMin, 0);
    EXPECT_EQ(s.XMinPos, 1e301);
    EXPECT_EQ(s.YMinPos, 1e301);
    EXPECT_EQ(s.XMax, -2);
    EXPECT_EQ(s.YMax, 0);
}

// Ordered comparisons with NaN are false, so what a NaN does depends on how each extent is tested.
// The pinned result is that it enters XMin and YMin, while the maxima and positive minima stay at
// 4 and 8.
TEST(ChartModel, NanReplacesMinimaOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TFastGraph g;
    g.AddPoint(1, 4, 8);
    g.AddPoint(1, nan, nan);
    const TFastSeries& s = g.Series[1];
    EXPECT_TRUE(std::isnan(s.XMin));
    EXPECT_TRUE(std::isnan(s.YMin));
    EXPECT_EQ(s.XMax, 4);
    EXPECT_EQ(s.YMax, 8);
    EXPECT_EQ(s.XMinPos, 4);
    EXPECT_EQ(s.YMinPos, 8);
    // After a NaN minimum every further point replaces it again.
    g.AddPoint(1, 6, 9);
    EXPECT_EQ(s.XMin, 6);
    EXPECT_EQ(s.YMin, 9);
}

TEST(ChartModel, SortSeriesAscendingWithoutTouchingExtents) {
    TFastGraph g;
    for (double x : {5.0, 4.0, 3.0, 2.0, 1.0})
        g.AddPoint(2, x, x * 10);
    // The point with X 5 is stored first, so its Y goes from 50 to 99 here; the sort then moves it
    // to index 4, which is where the 99 is looked for.
    g.Series[2].Points.SetY(0, 99); // in-place change does not touch extents
    g.SortSeries(2);
    const TFastSeries& s = g.Series[2];
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
        EXPECT_EQ(s.Points[i].X, static_cast<double>(i + 1));
    }
    EXPECT_EQ(s.Points[4].Y, 99);
    EXPECT_EQ(s.YMax, 50);
    EXPECT_EQ(s.YMin, 10);
}

// Plain less-than is no valid ordering once NaN is among the keys, so the sort has to rank NaN
// itself, after the numbers.
TEST(ChartModel, SortSeriesPutsNanLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TFastGraph g;
    for (double x : {3.0, nan, 1.0, nan, 2.0})
        g.AddPoint(1, x, 0);
    g.SortSeries(1);
    const auto& p = g.Series[1].Points;
    EXPECT_EQ(p[0].X, 1);
    EXPECT_EQ(p[1].X, 2);
    EXPECT_EQ(p[2].X, 3);
    EXPECT_TRUE(std::isnan(p[3].X) && std::isnan(p[4].X));
}

TEST(ChartModel, ClearSeriesKeepsAttributes) {
    TFastGraph g;
    TFastSeries& s = g.Series[5];
    s.Visible = true;
    s.Axis = 1;
    s.Color = clGreen;
    s.Width = 3;
    s.Style = psDot;
    g.ClearSeries(5); // on an empty series
    g.AddPoint(5, 1, 2);
    g.ClearSeries(5);
    EXPECT_TRUE(s.Points.empty());
    ExpectResetExtents(s);
    EXPECT_TRUE(s.Visible);
    EXPECT_EQ(s.Axis, 1);
    EXPECT_EQ(s.Color, clGreen);
    EXPECT_EQ(s.Width, 3);
    EXPECT_EQ(s.Style, psDot);
}

TEST(ChartModel, ClearAllEmptiesEverySeries) {
    TFastGraph g;
    for (int n = 1; n <= 25; ++n)
        g.AddPoint(n, n, n);
    g.ClearAll();
    for (int n = 1; n <= 25; ++n) {
        EXPECT_TRUE(g.Series[n].Points.empty());
        ExpectResetExtents(g.Series[n]);
    }
}

// AddPoint, ClearSeries and SortSeries ignore a number outside 1 to 25, since an exception from
// them would fail the test, whereas indexing Series directly throws std::out_of_range.
TEST(ChartModel, SeriesNumbersOutsideRange) {
    TFastGraph g;
    g.AddPoint(0, 1, 1);
    g.AddPoint(26, 1, 1);
    g.ClearSeries(-3);
    g.SortSeries(99);
    EXPECT_THROW(g.Series[0], std::out_of_range);
    EXPECT_THROW(g.Series[26], std::out_of_range);
}

TEST(ChartModel, TitlesAreCutTo80Characters) {
    TFastGraph g;
    // One character over the limit, so a cut that is off by one shows up.
    const QString longTitle(81, QChar('a'));
    g.SetTitle(longTitle);
    EXPECT_EQ(g.Title, longTitle.left(80));
    g.YAxis.SetTitle(QString(120, QChar('b')));
    EXPECT_EQ(g.YAxis.Title.size(), 80);
    g.SetTitle(QStringLiteral("theta [°]"));
    EXPECT_EQ(g.Title, QStringLiteral("theta [°]"));
}

TEST(ChartModel, CommentsAreCopied) {
    TFastGraph g;
    QStringList lines{"one", "two"};
    g.SetComments(lines);
    // QStringList shares its data until someone writes; this write detaches lines, and the chart's
    // list must keep "one".
    lines[0] = "changed";
    EXPECT_EQ(g.Comments, (QStringList{"one", "two"}));
}

TEST(ChartModel, AxisAssignmentKeepsItsChart) {
    TFastGraph a, b;
    a.XAxis.Min = 0.04;
    a.XAxis.Max = 110000;
    a.XAxis.Log = true;
    a.XAxis.Title = "Frequency [kHz]";
    b.XAxis = a.XAxis;
    EXPECT_EQ(b.XAxis.Graph, &b);
    EXPECT_EQ(b.XAxis.Max, 110000);
    EXPECT_TRUE(b.XAxis.Log);
    EXPECT_EQ(b.XAxis.Title, "Frequency [kHz]");
}

TEST(ChartModel, SettersRepaintLaterSeriesChangesDoNot) {
    TFastGraph g;
    g.resize(200, 150);
    g.show();
    QApplication::processEvents();
    // Showing a window may paint it more than once, so the later checks count from this value
    // instead of from 1.
    const int base = g.PaintCount();
    ASSERT_GE(base, 1);

    g.AddPoint(1, 1, 1);
    g.Series[1].Visible = true;
    QApplication::processEvents();
    EXPECT_EQ(g.PaintCount(), base);

    // These setters just request a repaint. Qt merges the requests still pending, so three of them
    // end in a single paint once events are processed.
    g.YAxis.SetMax(50);
    g.SetBackgroundColor(clGray);
    g.SetShowPoints(true);
    EXPECT_EQ(g.PaintCount(), base); // asynchronous
    QApplication::processEvents();
    EXPECT_EQ(g.PaintCount(), base + 1); // several changes, one paint

    g.Repaint(); // immediate
    EXPECT_EQ(g.PaintCount(), base + 2);
}

// A model without a view: every setter and a diagram load tell OnChange, a
// series change does not; a render of the model tells OnRendered.
TEST(ChartModel, PlainModelTellsItsViewAboutChanges) {
    ChartModel m;
    int changes = 0, renders = 0;
    m.OnChange = [&] { ++changes; };
    m.OnRendered = [&] { ++renders; };
    // The values differ from the defaults, so even a setter that skipped unchanged values would
    // have to notify.
    const std::function<void()> setters[] = {
        [&] { m.XAxis.SetMin(2); },     [&] { m.YAxis.SetMax(50); },     [&] { m.Y2Axis.SetLog(true); },
        [&] { m.XAxis.SetTitle("f"); }, [&] { m.SetTitle("t"); },        [&] { m.SetShowPoints(true); },
        [&] { m.SetGridColor(clRed); }, [&] { m.SetTitleFontSize(12); }, [&] { m.Y2Axis.SetVisible(false); },
    };
    for (const auto& set : setters) {
        const int before = changes;
        set();
        EXPECT_EQ(changes, before + 1);
    }
    const int before = changes;
    m.AddPoint(1, 1, 1);
    m.ClearSeries(1);
    EXPECT_EQ(changes, before);

    QImage image(200, 150, QImage::Format_RGB32);
    QPainter p(&image);
    m.Render(p, 0, 0, 200, 150);
    EXPECT_EQ(renders, 1);
    EXPECT_GT(m.PlotRect.Right, m.PlotRect.Left);
}

TEST(ChartModel, PointListCountsChanges) {
    TFastPointList list;
    const auto r0 = list.Revision();
    list.Append(1, 2);
    const auto r1 = list.Revision();
    EXPECT_NE(r0, r1);
    // A read through the non-const list would pick the operator[] that hands out a writable
    // reference and counts as a change. The const view picks the reading one.
    const TFastPointList& view = list;
    EXPECT_EQ(view[0].Y, 2);
    EXPECT_EQ(list.Revision(), r1); // reading does not count
    list[0].Y = 5;
    EXPECT_NE(list.Revision(), r1);
    EXPECT_EQ(view[0].Y, 5);
}

} // namespace
