// "Coupling Factor" and the mode list on the real window: against the
// simulated analyzer's default sample, and on small fixtures for the
// refusals, the question about too few points and the markers.
#include "app/session.h"
#include "base/misc.h"
#include "cli/clicommands.h"
#include "evaluation/coupling.h"
#include "simulator/samplemodel.h"
#include "tests/instrument/measuringform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// |Z| minimum and maximum of the model near a mode, found on a 1 Hz grid:
// the truth the measured values are compared with.
std::pair<double, double> ModelMinMaxKHz(double fromHz, double toHz) {
    const sim::Sample sample = sim::DefaultSample();
    double fMin = fromHz, fMax = fromHz, zMin = 1e300, zMax = 0;
    for (double f = fromHz; f <= toHz; f += 1) {
        const double z = std::abs(sim::SampleImpedance(sample, f));
        if (z < zMin) zMin = z, fMin = f;
        if (z > zMax) zMax = z, fMax = f;
    }
    return {fMin / 1000, fMax / 1000};
}

void SetRange(MeasuringForm& f, const QString& start, const QString& stop) {
    f.ui->Edit1->setText(start);
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText(stop);
    PressEnter(f.ui->Edit2);
}

TEST(CouplingFactorOnTheSimulator, FindsThePlanarModeAndComputesFromIt) {
    MeasuringForm f;
    f.Connect("sim0");
    f.ui->Button6->click(); // "Read New Spectrum"
    SetRange(f, "150", "250");
    f.ui->Button7->click();    // "Read More Points" over 150 .. 250 kHz
    SetRange(f, "150", "250"); // it returns to the zoom entry: the range again
    const double cNF = sim::LowFrequencyCapacitance(sim::DefaultSample()) * 1e9;
    f.session.results.CapacitanceNF = cNF;
    f.dialogs.MessageAnswers = {ModalResult::mrIgnore}; // in case it asks for more points
    f.ui->Button10->click();

    const auto [trueMin, trueMax] = ModelMinMaxKHz(150e3, 250e3);
    const double spacing = 100.0 / 400;
    EXPECT_NEAR(f.session.results.FoundMin, trueMin, spacing);
    EXPECT_NEAR(f.session.results.FoundMax, trueMax, spacing);
    const CouplingResult truth =
        Couple(trueMin, trueMax, VibrationMode::kt, f.session.results.FoundMinZ, cNF);
    // how far one spacing moves the results
    const CouplingResult moved =
        Couple(trueMin - spacing, trueMax + spacing, VibrationMode::kt, f.session.results.FoundMinZ, cNF);
    ASSERT_TRUE(f.session.results.KEffPercent);
    EXPECT_NEAR(*f.session.results.KEffPercent, truth.KEffPercent,
                std::fabs(moved.KEffPercent - truth.KEffPercent));
    EXPECT_NEAR(f.session.results.KModePercent, *truth.KModePercent,
                std::fabs(*moved.KModePercent - *truth.KModePercent));
    EXPECT_NEAR(f.session.results.QMech, truth.QMech, std::fabs(moved.QMech - truth.QMech));
    EXPECT_EQ(f.ui->Label28->text().toStdString(), FormatFixed(1, 3, f.session.results.FoundMin));
    EXPECT_EQ(f.ui->Label29->text().toStdString(), FormatFixed(1, 3, f.session.results.FoundMax));
    EXPECT_EQ(f.ui->Label30->text().toStdString(), FormatFixed(1, 2, *f.session.results.KEffPercent));
    EXPECT_EQ(f.ui->Label31->text().toStdString(), FormatFixed(1, 0, f.session.results.QMech));
    EXPECT_TRUE(f.session.graph.ResonanceMarked);
    EXPECT_EQ(f.session.results.FMinKHz, f.session.results.FoundMin);
    EXPECT_EQ(f.session.results.FMaxKHz, f.session.results.FoundMax);

    // the command-line evaluation of the saved diagram gives the same values
    const QString diagram = f.appDir.file("measured.dia");
    f.graph->SaveToFile(diagram);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(RunCli({"evaluate", diagram}, outStream, errStream), kCliOk) << err.toStdString();
    outStream.flush();
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o["fmin_kHz"].toDouble(), f.session.results.FoundMin);
    EXPECT_EQ(o["fmax_kHz"].toDouble(), f.session.results.FoundMax);
    EXPECT_EQ(o["zmin_ohm"].toDouble(), f.session.results.FoundMinZ);
    EXPECT_EQ(o["keff_percent"].toDouble(), f.session.results.KEffPercent);
    EXPECT_EQ(o["kmode_percent"].toDouble(), f.session.results.KModePercent);
}

// A chart without an analyzer: series 1 and the window set by hand.
struct Fixture : MeasuringForm {
    void Trace(std::initializer_list<std::pair<double, double>> xy, double xMin, double xMax) {
        graph->ClearSeries(1);
        for (const auto& [x, y] : xy)
            graph->AddPoint(1, x, y);
        graph->XAxis.Min = xMin;
        graph->XAxis.Max = xMax;
    }
};

TEST(CouplingFactorButton, RefusalsLeaveTheResults) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        QString message;
        bool markersMoved;
    };
    const Case cases[] = {
        {"no data", {}, "No Data!", false},
        {"maximum below the minimum", {{100, 900}, {110, 10}}, "Max|Z| must be higher than Min|Z|!", false},
        {"all equal", {{100, 5}, {110, 5}}, "Minimum = Maximum is not valid!", true},
        // the points lie outside the window shown
        {"no point inside the window",
         {{300, 10}, {310, 900}},
         "No measured point inside the window!",
         false},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.graph->ClearSeries(1);
        for (const auto& [x, y] : c.points)
            f.graph->AddPoint(1, x, y);
        f.graph->XAxis.Min = 0;
        f.graph->XAxis.Max = 200;
        f.session.results.KEffPercent = 12.5;
        f.session.results.FMinKHz = f.session.results.FMaxKHz = -7;
        // an earlier search, which a refusal keeps
        f.session.results.FoundMin = 20;
        f.session.results.FoundMax = 40;
        f.ui->Button10->click();
        ASSERT_EQ(f.dialogs.Messages.size(), 1u) << c.name;
        EXPECT_EQ(f.dialogs.Messages[0].Text, c.message) << c.name;
        EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error) << c.name;
        EXPECT_EQ(f.session.results.KEffPercent, 12.5) << c.name;
        EXPECT_EQ(f.ui->Label30->text(), "---") << c.name;
        EXPECT_EQ(f.session.results.FMinKHz != -7, c.markersMoved) << c.name;
        if (c.points.empty() || c.points[0].first < 200) continue;
        EXPECT_EQ(f.session.results.FoundMin, 20) << c.name;
        EXPECT_EQ(f.session.results.FoundMax, 40) << c.name;

        // the command line refuses the same chart with the same words
        const QString diagram = f.appDir.file("outside.dia");
        f.graph->AddPoint(2, 300, -80);
        f.graph->AddPoint(2, 310, -80);
        f.graph->SaveToFile(diagram);
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        EXPECT_EQ(RunCli({"evaluate", diagram}, outStream, errStream), kCliFailed) << c.name;
        errStream.flush();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
}

TEST(CouplingFactorButton, AsksForMorePointsOnlyWhenTheyCanBeRead) {
    struct Case {
        ModalResult answer;
        bool evaluated;
    };
    for (const Case c : {Case{ModalResult::mrAbort, false}, Case{ModalResult::mrIgnore, true},
                         Case{ModalResult::mrNone, false}}) {
        Fixture f;
        f.Trace({{100, 10}, {105, 100}, {110, 1000}}, 0, 200);
        f.ui->Button7->setEnabled(true); // as after "Connect..."
        f.dialogs.MessageAnswers = {c.answer};
        f.ui->Button10->click();
        ASSERT_GE(f.dialogs.Messages.size(), 1u);
        EXPECT_EQ(f.dialogs.Messages[0].Text, "Very Few Measurement Points!\nRead More?");
        EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Warning);
        EXPECT_EQ(f.dialogs.Messages[0].Buttons, MsgButtons{mbOK | mbAbort | mbIgnore});
        EXPECT_EQ(f.ui->Label28->text() == "100.000", c.evaluated) << static_cast<int>(c.answer);
    }
    // "Read More Points" off (no analyzer): no question
    Fixture f;
    f.Trace({{100, 10}, {105, 100}, {110, 1000}}, 0, 200);
    f.ui->Button10->click();
    EXPECT_TRUE(f.dialogs.Messages.empty());
    EXPECT_EQ(f.ui->Label28->text(), "100.000");
    EXPECT_EQ(f.ui->Label29->text(), "110.000");
    EXPECT_EQ(f.ui->Label30->text(), "41.66");
    EXPECT_EQ(f.ui->Label26->text(), "45.31");
}

// The question about more points comes between the search and its
// refusals: a search that is refused is asked about first.
TEST(CouplingFactorButton, TheQuestionComesBeforeTheRefusal) {
    Fixture f;
    f.Trace({{100, 900}, {105, 100}, {110, 10}}, 0, 200); // the maximum below the minimum
    f.ui->Button7->setEnabled(true);
    f.dialogs.MessageAnswers = {ModalResult::mrIgnore};
    f.ui->Button10->click();
    ASSERT_EQ(f.dialogs.Messages.size(), 2u);
    EXPECT_EQ(f.dialogs.Messages[0].Text, "Very Few Measurement Points!\nRead More?");
    EXPECT_EQ(f.dialogs.Messages[1].Text, "Max|Z| must be higher than Min|Z|!");
    EXPECT_EQ(f.dialogs.Messages[1].Kind, MsgKind::Error);
    EXPECT_EQ(f.ui->Label28->text(), "---");
    EXPECT_FALSE(f.session.graph.ResonanceMarked);
}

TEST(ModeList, CaptionRecomputationAndProtocolHeading) {
    Fixture f;
    f.Trace({{100, 10}, {105, 100}, {110, 1000}}, 0, 200);
    f.session.records.ProtocolHeaderDue = false;
    // before any search: caption only
    f.ui->ComboBox4->setCurrentIndex(0);
    f.form->ComboBox4Change();
    EXPECT_EQ(f.ui->Label21->text(), "k31      [%]");
    EXPECT_EQ(f.ui->Label26->text(), "---");
    EXPECT_TRUE(f.session.records.ProtocolHeaderDue);
    f.ui->Button10->click();
    EXPECT_EQ(f.ui->Label26->text(), "46.35");
    for (const auto& [index, caption, value] :
         {std::tuple{4, "kp        [%]", "49.09"}, std::tuple{2, "kt        [%]", "45.31"}}) {
        f.ui->ComboBox4->setCurrentIndex(index);
        f.form->ComboBox4Change();
        EXPECT_EQ(f.ui->Label21->text(), caption);
        EXPECT_EQ(f.ui->Label26->text(), value);
    }
}

TEST(ModeList, AFormulaWithoutRealSolutionStopsAfterKeff) {
    Fixture f;
    f.Trace({{100, 10}, {150, 100}, {290, 1000}}, 0, 300);
    f.ui->ComboBox4->setCurrentIndex(0); // k31: no solution for a ratio of 2.9
    f.ui->Button10->click();
    ASSERT_EQ(f.dialogs.Messages.size(), 1u);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    ASSERT_TRUE(f.session.results.KEffPercent);
    EXPECT_NEAR(*f.session.results.KEffPercent, 100 * std::sqrt(1 - 1 / (2.9 * 2.9)), 1e-9);
    EXPECT_EQ(f.ui->Label30->text(), "---");
    EXPECT_EQ(f.ui->Label26->text(), "---");
    EXPECT_FALSE(f.session.graph.ResonanceMarked);
}

TEST(Markers, DrawnAtTheirColumnsOverThePlot) {
    Fixture f;
    f.graph->resize(655, 446);
    f.Trace({{100, 10}, {150, 100}, {200, 1000}}, 0, 400);
    f.graph->Repaint();
    const QImage without = f.graph->Canvas().copy();
    f.ui->Button10->click();
    const TPlotRect r = f.graph->PlotRect;
    auto column = [&](double kHz) {
        return r.Left + static_cast<int>(std::nearbyint(kHz * (r.Right - r.Left) / 400));
    };
    const QImage with = f.graph->Canvas().copy();
    for (const double kHz : {100.0, 200.0}) {
        const int x = column(kHz);
        int changed = 0;
        for (int y = r.Top + 1; y < r.Bottom - 30; ++y)
            changed += with.pixel(x, y) != without.pixel(x, y); // control pixels, as the mouse gives them
        EXPECT_GT(changed, (r.Bottom - r.Top) / 3) << kHz;      // dash-dot: most of the column
    }
    // a new rendering draws them again
    f.graph->Repaint();
    EXPECT_EQ(f.graph->Canvas(), with);
}

// A range typed into Start and Stop is the zoom entry shown, as a mouse
// zoom's is: every step that restores the zoom comes back to it, and the
// evaluation that follows works in it.
TEST(TypedRange, KeptThroughEveryStepThatRestoresTheZoom) {
    struct Case {
        const char* name;
        std::function<void(MeasuringForm&)> step;
    };
    const auto pick = [](MeasuringForm& f) {
        f.graph->resize(655, 446);
        f.graph->Repaint();
        f.ui->Button9->click(); // "Coupling Factor Manual"
        const TPlotRect r = f.graph->PlotRect;
        for (const int x : {r.Left + 100, r.Left + 300}) {
            const QPointF at(x, (r.Top + r.Bottom) / 2);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, f.graph->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(f.graph, &event);
            }
        }
        ASSERT_FALSE(f.session.graph.PickMinPending || f.session.graph.PickMaxPending);
    };
    const Case cases[] = {
        {"Read More through the coupling factor's question",
         [](MeasuringForm& f) {
             f.dialogs.MessageAnswers = {ModalResult::mrOK};
             f.ui->Button10->click();
             ASSERT_GE(f.dialogs.Messages.size(), 1u);
             EXPECT_EQ(f.dialogs.Messages[0].Text, "Very Few Measurement Points!\nRead More?");
             EXPECT_EQ(f.Count(3), 803 + 401); // the points were read
         }},
        {"Read More Points", [](MeasuringForm& f) { f.ui->Button7->click(); }},
        {"CT / eps / tand", [](MeasuringForm& f) { f.ui->Button8->click(); }},
        {"manual pick", pick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasuringForm f;
        f.Connect("sim0");
        f.ui->Button6->click();
        SetRange(f, "150", "250");
        f.dialogs.Messages.clear(); // the compensation's questions
        c.step(f);
        EXPECT_EQ(f.graph->XAxis.Min, 150);
        EXPECT_EQ(f.graph->XAxis.Max, 250);
        EXPECT_EQ(f.ui->Edit1->text(), "150.000");
        EXPECT_EQ(f.ui->Edit2->text(), "250.000");
        // the evaluation after it works in the range
        f.dialogs.MessageAnswers = {ModalResult::mrIgnore}; // in case it asks for more points
        const qsizetype asked = f.dialogs.Messages.size();
        f.ui->Button10->click();
        for (qsizetype i = asked; i < f.dialogs.Messages.size(); ++i)
            EXPECT_NE(f.dialogs.Messages[i].Kind, MsgKind::Error) << f.dialogs.Messages[i].Text.toStdString();
        EXPECT_GT(f.session.results.FoundMin, 150);
        EXPECT_LT(f.session.results.FoundMax, 250);
        EXPECT_LT(f.session.results.FoundMin, f.session.results.FoundMax);
        EXPECT_EQ(f.ui->Label28->text().toStdString(), FormatFixed(1, 3, f.session.results.FoundMin));
        // and zooming out returns to the range before the typed Start and Stop
        const TPlotRect r = f.graph->PlotRect;
        const QPointF at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QMouseEvent right(QEvent::MouseButtonPress, at, f.graph->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(f.graph, &right);
        EXPECT_EQ(f.graph->XAxis.Min, 0.04);
        EXPECT_EQ(f.graph->XAxis.Max, 110000);
    }
}

} // namespace
