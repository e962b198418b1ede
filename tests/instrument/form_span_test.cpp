// The measuring controls without an analyzer: the chart's start-up set-up, the
// parameter pairs derived from raw |Z| and theta, the span fields, the log
// switches, the settings fields' limits, the visual options, and the progress
// text drawn on the chart. Nothing here may reach an analyzer.
#include "app/controls.h"
#include "instrument/sicl.h"
#include "instrument/simlink.h"
#include "tests/instrument/measuringform.h"

#include <QApplication>
#include <QGuiApplication>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

class FormSpanTest : public ::testing::Test, public MeasuringForm {
  protected:
    void SetUp() override { sicl::Transcript::Global().Clear(); }
    void TearDown() override {
        // without a "Connect..." nothing goes to any analyzer, and nothing is refused
        EXPECT_TRUE(sicl::Transcript::Global().Entries().empty());
    }

    // Raw points into series 3 (|Z|) and 4 (theta), as a spectrum leaves them.
    void AddRaw(double fKHz, double z, double thetaDeg) {
        graph->AddPoint(3, fKHz, z);
        graph->AddPoint(4, fKHz, thetaDeg);
    }
    void SelectParameter(int paramIndex) {
        ui->ComboBox1->setCurrentIndex(paramIndex - 1);
        form->ComboBox1Change();
    }
};

TEST_F(FormSpanTest, MeasurementChartAtStart) {
    EXPECT_EQ(graph->BackgroundColor, clWhite);
    EXPECT_EQ(graph->LineColor, clBlack);
    EXPECT_EQ(graph->GridColor, 0x808080u);
    for (const tfastaxis* axis : {&graph->XAxis, &graph->YAxis, &graph->Y2Axis}) {
        EXPECT_TRUE(axis->Visible);
        EXPECT_FALSE(axis->Grid);
    }
    EXPECT_TRUE(graph->YAxis.Autoscale);
    EXPECT_TRUE(graph->Y2Axis.Autoscale);
    EXPECT_TRUE(graph->YAxis.Log); // from the chart's design
    const TFastSeries& a = graph->Series[1];
    const TFastSeries& b = graph->Series[2];
    EXPECT_TRUE(a.Visible && b.Visible);
    EXPECT_EQ(a.Color, clRed);
    EXPECT_EQ(b.Color, clBlue);
    EXPECT_EQ(a.Axis, 0);
    EXPECT_EQ(b.Axis, 1);
    EXPECT_EQ(a.Width, 2);
    EXPECT_EQ(b.Width, 2);
    EXPECT_TRUE(graph->OnAfterPaint);
    // the acquisition and settings buttons wait for a connection
    for (QWidget* b : {ui->Button6, ui->Button7, ui->Button8, ui->Button11, ui->Button13, ui->Button17})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// Two raw points, 1 kHz / 1000 Ohm / -60 degrees (a capacitive sample) and
// 200 kHz / 50 Ohm / +30 degrees; expected values worked out by hand with
// w = 2 pi f, d = 1 mm, Ar = 100 mm^2 (the area field's start text), e0 = 8.85e-15.
TEST_F(FormSpanTest, ParameterRowsDeriveTheDisplayedPair) {
    struct Case {
        int row;
        double a0, b0, a1, b1;
        const char* titleA;
        const char* titleB;
    };
    const Case cases[] = {
        {1, 1000, -60, 50, 30, "|Z| [Ohm]", "theta [°]"},
        {2, 500, -866.0254037844386, 43.30127018922194, 25, "Rs [Ohm]", "X [Ohm]"},
        {7, 1.837762984739307e-07, 0.577350269189626, -3.1830988618379075e-08, 1.7320508075688776, "Cs [F]",
         "D []"},
        {9, 5e-4, 8.660254037844386e-4, 0.017320508075688773, -0.01, "G [S]", "B [S]"},
        {21, 124594.10066029201, 89918.04694457367, -8056.98926204205, 15574.262582536501, "eps' []",
         "eps'' []"},
    };
    AddRaw(1, 1000, -60);
    AddRaw(200, 50, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SelectParameter(c.row);
        EXPECT_EQ(session.measuring.ParamIndex, c.row);
        ASSERT_EQ(Count(1), 2);
        ASSERT_EQ(Count(2), 2);
        const auto& a = graph->Series[1].Points;
        const auto& b = graph->Series[2].Points;
        EXPECT_EQ(a[0].X, 1);
        EXPECT_EQ(b[1].X, 200);
        EXPECT_NEAR(a[0].Y, c.a0, std::abs(c.a0) * 1e-9);
        EXPECT_NEAR(b[0].Y, c.b0, std::abs(c.b0) * 1e-9);
        EXPECT_NEAR(a[1].Y, c.a1, std::abs(c.a1) * 1e-9);
        EXPECT_NEAR(b[1].Y, c.b1, std::abs(c.b1) * 1e-9);
        EXPECT_EQ(graph->YAxis.Title, QString::fromUtf8(c.titleA));
        EXPECT_EQ(graph->Y2Axis.Title, QString::fromUtf8(c.titleB));
        const QString nameA = QString::fromUtf8(c.titleA).section(u' ', 0, 0);
        EXPECT_EQ(ui->CheckBox1->text(), nameA + " logarithmic");
    }
    EXPECT_EQ(ui->CheckBox2->text(), "eps'' logarithmic");
    // the raw series are untouched
    EXPECT_EQ(graph->Series[3].Points[0].Y, 1000);
    EXPECT_EQ(graph->Series[4].Points[1].Y, 30);
}

TEST_F(FormSpanTest, ZeroRawValuesAreStoredBackAsTiny) {
    AddRaw(1, 0, 0);
    SelectParameter(1);
    EXPECT_EQ(graph->Series[3].Points[0].Y, 1e-300);
    EXPECT_EQ(graph->Series[4].Points[0].Y, 1e-300);
    EXPECT_EQ(graph->Series[1].Points[0].Y, 1e-300);
    EXPECT_EQ(graph->Series[2].Points[0].Y, 1e-300); // theta taken after the replacement
    // a division by the zero magnitude gives a huge finite value, not infinity
    SelectParameter(8);
    EXPECT_DOUBLE_EQ(graph->Series[1].Points[0].Y, 1e300);
    EXPECT_TRUE(std::isfinite(graph->Series[1].Points[0].Y));
}

TEST_F(FormSpanTest, PermittivityNeedsAnElectrodeArea) {
    AddRaw(1, 1000, -60);
    session.geometry.ElectrodeAreaMM2 = 0;
    SelectParameter(21);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(Count(2), 0);
    EXPECT_EQ(graph->YAxis.Title, "eps' []");
}

TEST_F(FormSpanTest, OnlyTheUsersChoiceOfParameterRunsTheChange) {
    AddRaw(1, 1000, -60);
    ui->ComboBox1->setCurrentIndex(1); // the program's own selection
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(session.measuring.ParamIndex, 1);
    emit ui->ComboBox1->activated(1); // the user's
    EXPECT_EQ(session.measuring.ParamIndex, 2);
    ASSERT_EQ(Count(1), 1);
    EXPECT_NEAR(graph->Series[1].Points[0].Y, 500, 1e-9);
}

TEST_F(FormSpanTest, ZoomOrdersTheSpanAndShowsIt) {
    form->zoom(200, 100);
    EXPECT_EQ(session.measuring.SpanStart, 100);
    EXPECT_EQ(session.measuring.SpanStop, 200);
    EXPECT_EQ(graph->XAxis.Min, 100);
    EXPECT_EQ(graph->XAxis.Max, 200);
    EXPECT_EQ(ui->Edit1->text(), "100.000");
    EXPECT_EQ(ui->Edit2->text(), "200.000");
}

// Typing into the range fields, then Enter: limits, order, and what the fields show.
TEST_F(FormSpanTest, RangeFields) {
    struct Case {
        const char* start;
        const char* stop;
        QWidget* (*field)(Ui::TForm1*); // the field Enter is pressed in
        double spanStart, spanStop;
        const char* shownStart;
        const char* shownStop;
    };
    auto edit1 = [](Ui::TForm1* u) -> QWidget* { return u->Edit1; };
    auto edit2 = [](Ui::TForm1* u) -> QWidget* { return u->Edit2; };
    const Case cases[] = {
        {"150", "250", edit1, 150, 250, "150.000", "250.000"},
        {"0", "250", edit1, 0.04, 250, "0.040", "250.000"},
        {"0.040", "200000", edit2, 0.04, 110000, "0.040", "110000.000"},
        {"150", "abc", edit2, 0.04, 150, "0.040", "150.000"},
        {"250", "150", edit1, 150, 250, "150.000", "250.000"}, // start and stop swapped
        {"  -20", "250", edit1, 0.04, 250, "0.040", "250.000"},
        {"120.5kHz", "250", edit1, 1205, 250, "250.000", "1205.000"}, // digits before the unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.stop);
        ui->Edit1->setText(c.start);
        ui->Edit2->setText(c.stop);
        PressEnter(c.field(ui));
        EXPECT_DOUBLE_EQ(session.measuring.SpanStart, std::min(c.spanStart, c.spanStop));
        EXPECT_DOUBLE_EQ(session.measuring.SpanStop, std::max(c.spanStart, c.spanStop));
        EXPECT_EQ(graph->XAxis.Min, session.measuring.SpanStart);
        EXPECT_EQ(graph->XAxis.Max, session.measuring.SpanStop);
        EXPECT_EQ(ui->Edit1->text(), c.shownStart);
        EXPECT_EQ(ui->Edit2->text(), c.shownStop);
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(FormSpanTest, StartValueEqualToTheSpanDoesNothing) {
    // before any span is set both ends are 0, so a typed 0 changes nothing
    ui->Edit1->setText("0");
    form->Edit1Exit();
    EXPECT_EQ(session.measuring.SpanStart, 0);
    EXPECT_EQ(ui->Edit1->text(), "0");
}

TEST_F(FormSpanTest, UnchangedStartDoesNothingButRoundedTextReapplies) {
    form->zoom(100.12345, 200);
    graph->XAxis.Min = -1; // a marker: a re-applied span overwrites it
    ui->Edit1->setText("100.12345");
    form->Edit1Exit(); // the value is the span's start: nothing to do
    EXPECT_EQ(graph->XAxis.Min, -1);
    ui->Edit1->setText("100.123"); // as zoom showed it
    form->Edit1Exit();
    EXPECT_EQ(session.measuring.SpanStart, 100.123);
    EXPECT_EQ(graph->XAxis.Min, 100.123);
}

TEST_F(FormSpanTest, RuecksetzenShowsTheZoomEntryAndBeeps) {
    session.measuring.ZoomStack[1] = ZoomEntry{300, 100};
    session.measuring.ZoomLevel = 1;
    session.graph.CursorX = 55;
    form->zoom(1, 2);
    form->ruecksetzen();
    EXPECT_EQ(session.measuring.SpanStart, 100);
    EXPECT_EQ(session.measuring.SpanStop, 300);
    EXPECT_EQ(session.graph.CursorX, -200);
    EXPECT_EQ(dialogs.Sounds, 1);
}

TEST_F(FormSpanTest, LogSwitchesSetTheAxes) {
    ui->CheckBox2->click();
    EXPECT_TRUE(session.measuring.LogTraceB);
    EXPECT_TRUE(graph->Y2Axis.Log);
    ui->CheckBox1->click();
    EXPECT_FALSE(session.measuring.LogTraceA);
    EXPECT_FALSE(graph->YAxis.Log);
}

TEST_F(FormSpanTest, SettingsFieldsKeepTheirLimits) {
    struct Case {
        QLineEdit* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {ui->Edit12, "0", "1"},         {ui->Edit12, "1000", "256"},  {ui->Edit12, " 16", "16"},
        {ui->Edit14, "2", "1.000"},     {ui->Edit14, "0", "0.005"},   {ui->Edit14, "0.25", "0.250"},
        {ui->Edit15, "-55", "-40.000"}, {ui->Edit15, "55", "40.000"}, {ui->Edit15, "-1.5", "-1.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.typed);
        c.field->setText(c.typed);
        PressEnter(c.field);
        EXPECT_EQ(c.field->text(), c.shown);
    }
    EXPECT_EQ(session.measuring.Averaging, 16);
    EXPECT_EQ(session.measuring.OscLevelVolts, 0.25);
    EXPECT_EQ(session.measuring.BiasVolts, -1.5);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(FormSpanTest, AveragingThatIsNoWholeNumberIsRefused) {
    ui->Edit12->setText("4");
    PressEnter(ui->Edit12);
    ui->Edit12->setText("abc");
    PressEnter(ui->Edit12);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains("'abc' is not a valid integer value"))
        << dialogs.Messages[0].Text.toStdString();
    EXPECT_EQ(session.measuring.Averaging, 4);
    EXPECT_EQ(ui->Edit12->text(), "abc");
}

TEST_F(FormSpanTest, LineWidths) {
    const std::pair<const char*, int> cases[] = {{"abc", 1}, {"300", 1},  {"3", 3},
                                                 {"0", 1},   {"$10", 16}, {"7px", 7}};
    for (const auto& [typed, width] : cases) {
        SCOPED_TRACE(typed);
        ui->Edit13->setText(typed);
        form->Edit13Exit();
        EXPECT_EQ(ui->Edit13->text(), QString::number(width));
        EXPECT_EQ(graph->Series[1].Width, width);
        ui->Edit16->setText(typed);
        form->Edit16Exit();
        EXPECT_EQ(ui->Edit16->text(), QString::number(width));
        EXPECT_EQ(graph->Series[2].Width, width);
    }
}

TEST_F(FormSpanTest, CurveColoursAndPoints) {
    dialogs.ColorAnswers = {0x00FF00, std::nullopt, 0x123456};
    ui->Button15->click();
    EXPECT_EQ(ShapeBrushColor(ui->Shape1), 0x00FF00u);
    EXPECT_EQ(graph->Series[1].Color, 0x00FF00u);
    ui->Button16->click(); // cancelled: nothing changes
    EXPECT_EQ(ShapeBrushColor(ui->Shape2), clBlue);
    EXPECT_EQ(graph->Series[2].Color, clBlue);
    ui->Button16->click();
    EXPECT_EQ(ShapeBrushColor(ui->Shape2), 0x123456u);
    EXPECT_EQ(graph->Series[2].Color, 0x123456u);
    EXPECT_EQ(dialogs.ColorRequests, 3);

    ui->CheckBox5->click();
    EXPECT_TRUE(graph->ShowPoints);
    ui->CheckBox5->click();
    EXPECT_FALSE(graph->ShowPoints);
}

// Every visual option changes the chart on screen at once: what the widget
// shows right after the change is what a fresh rendering gives, and differs
// from the picture before.
TEST_F(FormSpanTest, VisualOptionsShowAtOnce) {
    form->show();
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    for (int i = 0; i <= 20; ++i) {
        graph->AddPoint(1, 20000 + 4000 * i, 100 + 50 * (i % 5));
        graph->AddPoint(2, 20000 + 4000 * i, -80 + 10 * (i % 3));
    }
    graph->Invalidate();
    QApplication::processEvents();
    dialogs.ColorAnswers = {0x00FF00, 0x123456};
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"Show Points", [&] { ui->CheckBox5->click(); }},
        {"line width A",
         [&] {
             ui->Edit13->setText("6");
             form->Edit13Exit();
         }},
        {"line width B",
         [&] {
             ui->Edit16->setText("5");
             form->Edit16Exit();
         }},
        {"colour A", [&] { ui->Button15->click(); }},
        {"colour B", [&] { ui->Button16->click(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const QImage before = graph->grab().toImage();
        step.change();
        QApplication::processEvents();
        const QImage shown = graph->grab().toImage();
        graph->Invalidate();
        const QImage fresh = graph->grab().toImage();
        EXPECT_EQ(shown, fresh);
        EXPECT_NE(shown, before);
    }
}

// The pixels of the picture on screen inside a rectangle, by colour.
struct Colours {
    int red = 0, white = 0, other = 0;
};
Colours CountColours(const QImage& image, const QRect& r) {
    Colours c;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(255, 255, 255))
                ++c.white;
            else if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                ++c.red;
            else
                ++c.other;
        }
    return c;
}

TEST_F(FormSpanTest, ProgressTextStandsOnWhiteInTheMiddle) {
    form->resize(800, 600);
    form->show();
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    QApplication::processEvents();
    graph->Repaint();
    const QImage without = graph->Canvas().copy();
    session.graph.CursorX = 40;
    session.graph.GraphMessage = "Loading Overview...";
    graph->Repaint();
    const QImage with = graph->Canvas().copy();
    EXPECT_EQ(session.graph.CursorX, -200); // every rendering wipes the cursor line

    const int cx = graph->width() / 2, cy = graph->height() / 2;
    // bold red text in a white box from the middle downwards, centred
    const Colours text = CountColours(with, QRect(cx - 70, cy, 140, 16));
    EXPECT_GT(text.red, 150);
    EXPECT_GT(text.white, 500);
    EXPECT_EQ(CountColours(with, QRect(cx - 70, cy - 20, 140, 19)).red, 0); // nothing above the middle
    const Colours left = CountColours(with, QRect(cx - 70, cy, 70, 16));
    const Colours right = CountColours(with, QRect(cx, cy, 70, 16));
    EXPECT_NEAR(left.red, right.red, (left.red + right.red) / 4);
    // away from the text the picture is the same
    EXPECT_EQ(with.copy(0, 0, graph->width(), cy - 1), without.copy(0, 0, graph->width(), cy - 1));

    session.graph.GraphMessage.clear();
    graph->Repaint();
    EXPECT_EQ(graph->Canvas(), without);
}

} // namespace
