// The mouse on the measurement chart of the real window: press, move and
// release events on the offscreen chart for the cursor line, the rubber-band
// zoom, zooming out and the manual pick of "Coupling Factor Manual".
#include "app/session.h"
#include "base/misc.h"
#include "evaluation/coupling.h"
#include "tests/instrument/measuringform.h"

#include <QMouseEvent>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A measured spectrum without an analyzer: raw |Z| and theta in series 3
// and 4 from 100 to 500 kHz, derived into series 1 and 2 and shown over the
// whole range, which stands for the analyzer's full range (zoom entry 0).
struct Chart : MeasuringForm {
    Chart() {
        graph->resize(655, 446);
        session.measuring.ZoomStack[0] = ZoomEntry{500, 100};
        for (int i = 0; i <= 400; ++i) {
            const double f = 100 + i;
            graph->AddPoint(3, f, 1000 + (f - 250) * (f - 250));
            graph->AddPoint(4, f, -80);
        }
        form->zoom(100, 500);
        ui->ComboBox1->setCurrentIndex(0);
        form->ComboBox1Change();
        graph->Repaint();
    }

    const TPlotRect& Plot() const { return graph->PlotRect; }
    int Middle() const { return (Plot().Top + Plot().Bottom) / 2; }

    // The frequency a column stands for in the window shown now.
    double KHzAt(int x) const {
        const TPlotRect& r = Plot();
        return graph->XAxis.Min +
               static_cast<double>(x - r.Left) / (r.Right - r.Left) * (graph->XAxis.Max - graph->XAxis.Min);
    }

    void Send(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at(x, Middle());
        QMouseEvent event(type, at, graph->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    }
    void Press(int x, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseButtonPress, x, button, button);
    }
    void Move(int x, Qt::MouseButtons buttons = Qt::NoButton) {
        Send(QEvent::MouseMove, x, Qt::NoButton, buttons);
    }
    void Release(int x, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseButtonRelease, x, button, Qt::NoButton);
    }
    void Drag(int from, int to) {
        Press(from);
        Move((from + to) / 2, Qt::LeftButton);
        Move(to, Qt::LeftButton);
        Release(to);
    }
    void Click(int x, Qt::MouseButton button = Qt::LeftButton) {
        Press(x, button);
        Release(x, button);
    }

    std::string Field(QLineEdit* edit) const { return edit->text().toStdString(); }
};

TEST(RubberBand, DragsEitherWayZoomIntoTheSameBand) {
    struct Case {
        const char* name;
        int from, to; // offsets from the plot's left edge
    };
    const Case cases[] = {{"left to right", 80, 260}, {"right to left", 260, 80}};
    std::vector<std::pair<double, double>> shown;
    for (const Case& c : cases) {
        Chart f;
        const int left = f.Plot().Left;
        const double f0 = f.KHzAt(left + 80), f1 = f.KHzAt(left + 260);
        f.Drag(left + c.from, left + c.to);
        EXPECT_EQ(f.session.measuring.ZoomLevel, 1) << c.name;
        EXPECT_DOUBLE_EQ(f.graph->XAxis.Min, f0) << c.name;
        EXPECT_DOUBLE_EQ(f.graph->XAxis.Max, f1) << c.name;
        EXPECT_EQ(f.session.measuring.ZoomStack[1].Start, f.graph->XAxis.Min) << c.name;
        EXPECT_EQ(f.session.measuring.ZoomStack[1].Stop, f.graph->XAxis.Max) << c.name;
        EXPECT_EQ(f.Field(f.ui->Edit1), FormatFixed(1, 3, f0)) << c.name;
        EXPECT_EQ(f.Field(f.ui->Edit2), FormatFixed(1, 3, f1)) << c.name;
        EXPECT_FALSE(f.session.graph.Dragging) << c.name;
        shown.emplace_back(f.graph->XAxis.Min, f.graph->XAxis.Max);
    }
    EXPECT_EQ(shown[0], shown[1]);
}

TEST(RubberBand, ClickOrDragOfUpToFivePixelsDoesNotZoom) {
    struct Case {
        int from, to;
        bool zooms;
    };
    for (const Case c : {Case{200, 200, false}, Case{200, 205, false}, Case{205, 200, false},
                         Case{200, 206, true}, Case{206, 200, true}}) {
        Chart f;
        const QImage before = f.graph->Canvas().copy();
        const int paints = f.graph->PaintCount();
        f.Drag(f.Plot().Left + c.from, f.Plot().Left + c.to);
        EXPECT_EQ(f.session.measuring.ZoomLevel, c.zooms ? 1 : 0) << c.from << " " << c.to;
        EXPECT_EQ(f.graph->XAxis.Min != 100, c.zooms) << c.from << " " << c.to;
        if (!c.zooms) {
            // the band is gone, no line stays, nothing was rendered again
            EXPECT_EQ(f.graph->Canvas(), before) << c.from << " " << c.to;
            EXPECT_EQ(f.graph->PaintCount(), paints);
            EXPECT_EQ(f.Field(f.ui->Edit1), "100.000");
            // the next move draws the cursor line alone
            f.Move(f.Plot().Left + 150);
            f.Move(f.Plot().Left + 150 + 40);
            f.graph->XorLine(f.Plot().Left + 190, f.Plot().Bottom, f.Plot().Left + 190, f.Plot().Top);
            EXPECT_EQ(f.graph->Canvas(), before) << c.from << " " << c.to;
        }
    }
}

TEST(Zoom, FiftyOneZoomInsKeepLevelFiftyAndFiftyRightClicksReturnToTheFullRange) {
    Chart f;
    std::vector<std::pair<double, double>> spans; // what each zoom-in showed
    for (int i = 0; i < 51; ++i) {
        f.Drag(f.Plot().Left + 10, f.Plot().Right - 10);
        spans.emplace_back(f.graph->XAxis.Min, f.graph->XAxis.Max);
    }
    EXPECT_EQ(f.session.measuring.ZoomLevel, 50);
    EXPECT_EQ(f.session.measuring.ZoomStack[50].Start, spans[50].first); // the 51st replaced the 50th
    EXPECT_EQ(f.session.measuring.ZoomStack[49].Start, spans[48].first);
    EXPECT_LT(spans[50].second - spans[50].first, spans[49].second - spans[49].first);

    // zoom out with the right button, one level each; the middle one counts as well
    for (int level = 49; level >= 0; --level) {
        f.Click(f.Plot().Left + 100, level == 25 ? Qt::MiddleButton : Qt::RightButton);
        ASSERT_EQ(f.session.measuring.ZoomLevel, level);
        EXPECT_EQ(f.graph->XAxis.Min, f.session.measuring.ZoomStack[level].Start) << level;
        EXPECT_EQ(f.graph->XAxis.Max, f.session.measuring.ZoomStack[level].Stop) << level;
    }
    EXPECT_EQ(f.graph->XAxis.Min, 100);
    EXPECT_EQ(f.graph->XAxis.Max, 500);
    EXPECT_EQ(f.Field(f.ui->Edit1), "100.000");
    EXPECT_EQ(f.Field(f.ui->Edit2), "500.000");

    // at level 0 a right click changes nothing
    const int paints = f.graph->PaintCount();
    f.ui->Edit1->setText("123");
    f.Click(f.Plot().Left + 100, Qt::RightButton);
    EXPECT_EQ(f.session.measuring.ZoomLevel, 0);
    EXPECT_EQ(f.graph->PaintCount(), paints);
    EXPECT_EQ(f.Field(f.ui->Edit1), "123");
}

TEST(CursorLine, FollowsThePointerAndDrawnTwiceRestoresThePicture) {
    Chart f;
    ASSERT_EQ(f.graph->Canvas().devicePixelRatio(), 1.0);
    const TPlotRect r = f.Plot();
    const QImage before = f.graph->Canvas().copy();
    const int x = r.Left + 120;
    f.Move(x);
    const QImage withLine = f.graph->Canvas().copy();
    for (int y = 0; y < before.height(); ++y) {
        const bool onLine = y >= r.Top && y <= r.Bottom;
        const QRgb expected = onLine ? before.pixel(x, y) ^ 0x00FFFFFFu : before.pixel(x, y);
        ASSERT_EQ(withLine.pixel(x, y), expected) << y;
        ASSERT_EQ(withLine.pixel(x + 1, y), before.pixel(x + 1, y)) << y;
    }
    EXPECT_EQ(f.session.graph.CursorX, x);
    // the line moves: the old column comes back
    f.Move(x + 30);
    f.Move(x);
    EXPECT_EQ(f.graph->Canvas(), withLine);
    // the same line drawn twice leaves the back buffer as it was
    f.graph->XorLine(x, r.Bottom, x, r.Top);
    EXPECT_EQ(f.graph->Canvas(), before);
    f.graph->XorLine(x, r.Bottom, x, r.Top);
    f.graph->XorLine(x, r.Bottom, x, r.Top);
    EXPECT_EQ(f.graph->Canvas(), before);
    // left of the plot the line stands one column right of its edge
    f.Move(r.Left - 40);
    EXPECT_EQ(f.session.graph.CursorX, r.Left + 1);
    // a rendering wipes it
    f.graph->Repaint();
    EXPECT_EQ(f.session.graph.CursorX, -200);
    EXPECT_EQ(f.graph->Canvas(), before);
}

TEST(ManualPick, WithoutDataRefuses) {
    MeasuringForm f;
    f.ui->Button9->click();
    ASSERT_EQ(f.dialogs.Messages.size(), 1u);
    EXPECT_EQ(f.dialogs.Messages[0].Text, "No Measurement Data!");
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_FALSE(f.session.graph.PickMinPending);
    EXPECT_FALSE(f.session.graph.ResonanceMarked);
}

TEST(ManualPick, TwoClicksGiveTheCouplingFactorInEitherOrder) {
    struct Case {
        const char* name;
        int first, second; // offsets from the plot's left edge
        VibrationMode mode;
    };
    const Case cases[] = {
        {"minimum first", 100, 150, VibrationMode::kt},
        {"maximum first", 150, 100, VibrationMode::kt},
        {"planar mode, maximum first", 220, 140, VibrationMode::kp},
    };
    for (const Case& c : cases) {
        Chart f;
        f.session.results.CapacitanceNF = 1; // Q(mech) is 0 all the same: no automatic search gave |Z|min
        f.ui->ComboBox4->setCurrentIndex(static_cast<int>(c.mode));
        f.ui->ComboBox1->setCurrentIndex(3); // another parameter: the pick shows |Z| again
        f.ui->Button9->click();
        EXPECT_EQ(f.ui->ComboBox1->currentIndex(), 0) << c.name;
        EXPECT_EQ(f.session.graph.GraphMessage, "Please click |Z| Minimum f(min)... ") << c.name;
        EXPECT_EQ(f.session.results.FMinKHz, -200) << c.name;
        EXPECT_EQ(f.session.results.FMaxKHz, -200) << c.name;
        EXPECT_TRUE(f.session.graph.ResonanceMarked) << c.name;

        const double fFirst = f.KHzAt(f.Plot().Left + c.first);
        const double fSecond = f.KHzAt(f.Plot().Left + c.second);
        // the first pick is dragged over more than a band's width: no zoom all the same
        f.Drag(f.Plot().Left + c.first + 60, f.Plot().Left + c.first);
        EXPECT_EQ(f.session.measuring.ZoomLevel, 0) << c.name;
        EXPECT_EQ(f.graph->XAxis.Min, 100) << c.name;
        EXPECT_DOUBLE_EQ(f.session.results.FMinKHz, fFirst) << c.name;
        EXPECT_EQ(f.session.results.FMaxKHz, 0) << c.name;
        EXPECT_EQ(f.ui->Label28->text().toStdString(), FormatFixed(1, 3, fFirst)) << c.name;
        EXPECT_EQ(f.session.graph.GraphMessage, "Please click on |Z| Maximum f(max)... ") << c.name;
        EXPECT_TRUE(f.session.graph.PickMaxPending) << c.name;

        f.Click(f.Plot().Left + c.second);
        const CouplingResult expected = Couple(fFirst, fSecond, c.mode, 0, 1);
        ASSERT_TRUE(expected.KModePercent) << c.name;
        EXPECT_EQ(f.ui->Label28->text().toStdString(), FormatFixed(1, 3, std::min(fFirst, fSecond)))
            << c.name;
        EXPECT_EQ(f.ui->Label29->text().toStdString(), FormatFixed(1, 3, std::max(fFirst, fSecond)))
            << c.name;
        EXPECT_EQ(f.ui->Label30->text().toStdString(), FormatFixed(1, 2, expected.KEffPercent)) << c.name;
        EXPECT_EQ(f.ui->Label26->text().toStdString(), FormatFixed(1, 2, *expected.KModePercent)) << c.name;
        EXPECT_EQ(f.ui->Label31->text(), "0") << c.name;
        // the markers stay where the user clicked
        EXPECT_DOUBLE_EQ(f.session.results.FMinKHz, fFirst) << c.name;
        EXPECT_DOUBLE_EQ(f.session.results.FMaxKHz, fSecond) << c.name;
        EXPECT_TRUE(f.session.graph.GraphMessage.isEmpty()) << c.name;
        EXPECT_FALSE(f.session.graph.PickMinPending || f.session.graph.PickMaxPending) << c.name;
        EXPECT_EQ(f.dialogs.Sounds, 1) << c.name; // back to the zoom span
        EXPECT_TRUE(f.dialogs.Messages.empty()) << c.name;
        // a further click is an ordinary one again
        f.Click(f.Plot().Left + 30);
        EXPECT_DOUBLE_EQ(f.session.results.FMaxKHz, fSecond) << c.name;
    }
}

TEST(ManualPick, AClickAtThePlotsLeftEdgePicksTheWindowsStart) {
    for (const int offset : {-30, 0, 1}) {
        Chart f;
        f.form->zoom(123.456, 456.789);
        f.graph->Repaint();
        f.ui->Button9->click();
        f.Click(f.Plot().Left + offset);
        EXPECT_EQ(f.session.results.FMinKHz, 123.456) << offset;
        EXPECT_EQ(f.ui->Label28->text(), "123.456") << offset;
    }
}

TEST(ManualPick, MarkersDrawnWhereClicked) {
    Chart f;
    f.ui->Button9->click();
    const int xMin = f.Plot().Left + 200, xMax = f.Plot().Left + 90;
    f.Click(xMin);
    f.Click(xMax);
    f.graph->Repaint(); // the rendering asked for at the end of the pick (the chart is not shown)
    const QImage with = f.graph->Canvas().copy();
    f.session.graph.ResonanceMarked = false;
    f.graph->Repaint();
    const QImage without = f.graph->Canvas().copy();
    const TPlotRect r = f.Plot();
    for (const int x : {xMin, xMax}) {
        int changed = 0;
        for (int y = r.Top + 1; y < r.Bottom - 30; ++y)
            changed += with.pixel(x, y) != without.pixel(x, y);
        EXPECT_GT(changed, (r.Bottom - r.Top) / 3) << x;
    }
}

} // namespace
