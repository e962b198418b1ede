// The window while a measuring sequence runs against quarvex-sim over TCP:
// it stays alive, takes no other action, and Stop, Escape or closing end the
// sequence with the chart as it was and the link in step for the next one.
#include "tests/e2e/quarvexsim.h"
#include "tests/instrument/measuringform.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using Strings = std::vector<std::string>;

long CountOf(const Strings& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

bool LateReplyDropped() {
    for (const auto& e : sicl::Transcript::Global().Entries())
        if (e.Kind == '!' && e.Data == "late reply dropped") return true;
    return false;
}

std::vector<std::pair<double, double>> Points(const TFastGraph& g, int series) {
    std::vector<std::pair<double, double>> points;
    for (const TFastPoint& p : g.Series[series].Points)
        points.emplace_back(p.X, p.Y);
    return points;
}

// Runs `action` once, from the window's event loop, as soon as `when` holds
// while the window waits for the analyzer; polls every 5 ms.
class WhileMeasuring {
  public:
    WhileMeasuring(std::function<bool()> when, std::function<void()> action)
        : when_(std::move(when)), action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || !when_()) return;
            done_ = true;
            clock_.start();
            action_();
        });
        timer_.start(5);
    }
    bool Done() const { return done_; }
    // Milliseconds since the action ran.
    qint64 SinceAction() const { return clock_.elapsed(); }

  private:
    std::function<bool()> when_;
    std::function<void()> action_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool done_ = false;
};

// A command that was written last, once the analyzer has been asked `count` times.
std::function<bool()> Sent(const std::string& line, long count = 1) {
    return [line, count] { return CountOf(CommandsSent(), line) >= count; };
}

class Measuring : public ::testing::Test {
  protected:
    void Connect(const QuarvexSim& sim) {
        ASSERT_FALSE(sim.Address().isEmpty());
        f.form->show();
        f.Connect(sim.Address());
        ASSERT_TRUE(f.ui->Button6->isEnabled());
        f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet3);
        QApplication::processEvents();
    }
    void TearDown() override {
        if (HasFailure()) std::cout << "Instrument traffic:\n" << sicl::Transcript::Global().Text();
    }
    MeasuringForm f;
};

enum class How { StopButton, Escape };
enum class During { CompletionWait, TraceRead };

struct StopCase {
    const char* name;
    During during;
    How how;
};

class StopMeasuring : public Measuring, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMeasuring, LeavesTheChartAndTheNextSpectrumRight) {
    const StopCase c = GetParam();
    // the completion wait or the trace read takes long enough to stop in it
    QuarvexSim sim = c.during == During::CompletionWait ? QuarvexSim(1500)
                                                        : QuarvexSim(0, {"--fault-trace-delay", "1500"});
    Connect(sim);
    f.ui->Button6->click();
    ASSERT_EQ(f.Count(3), 803);
    const auto z = Points(*f.graph, 3);
    const auto shown = Points(*f.graph, 1);
    f.ui->Label30->setText("35.0");
    const QString capacity = f.ui->Label24->text();
    const std::optional<double> capacitanceNF = f.session.results.CapacitanceNF;
    f.ui->Memo2->clear();
    sicl::Transcript::Global().Clear();

    // stop in the first sweep's completion wait, or while its trace B is read
    WhileMeasuring stop(c.during == During::CompletionWait ? Sent("*OPC?") : Sent("OUTPDTRC?"), [&] {
        if (c.how == How::StopButton) {
            auto* button = f.graph->findChild<QPushButton*>("StopButton");
            ASSERT_TRUE(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(f.form.get(), Qt::Key_Escape);
        }
    });
    f.ui->Button6->click();
    ASSERT_TRUE(stop.Done());
    EXPECT_LT(stop.SinceAction(), 1000);

    // nothing half-read is shown; the results stay
    EXPECT_EQ(Points(*f.graph, 3), z);
    EXPECT_EQ(Points(*f.graph, 1), shown);
    EXPECT_EQ(f.ui->Label30->text(), "35.0");
    EXPECT_EQ(f.ui->Label24->text(), capacity); // the spot values too, shown and behind
    EXPECT_EQ(f.session.results.CapacitanceNF, capacitanceNF);
    EXPECT_EQ(f.Log(), QStringList{"Measurement stopped."});
    EXPECT_TRUE(f.session.graph.GraphMessage.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f.graph->findChild<QPushButton*>("StopButton")->isVisible());
    // the analyzer holds: no sweep runs on, none is restarted
    const Strings sent = CommandsSent();
    EXPECT_EQ(sent.back(), "HOLD");
    EXPECT_EQ(CountOf(sent, "SING"), 0);
    EXPECT_EQ(CountOf(sent, "CONT;TRAC A;AUTO;TRAC B;AUTO"), 0);

    // the next spectrum is right: the reply that came after the stop answers nothing
    f.ui->Memo2->clear();
    f.ui->Button6->click();
    EXPECT_EQ(Points(*f.graph, 3), z);
    EXPECT_EQ(Points(*f.graph, 1), shown);
    EXPECT_EQ(f.ui->Label30->text(), "---");
    EXPECT_TRUE(f.Log().isEmpty()) << f.Log().join('\n').toStdString();
    EXPECT_TRUE(LateReplyDropped());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopMeasuring,
    ::testing::Values(StopCase{"ButtonInCompletionWait", During::CompletionWait, How::StopButton},
                      StopCase{"EscapeInCompletionWait", During::CompletionWait, How::Escape},
                      StopCase{"ButtonInTraceRead", During::TraceRead, How::StopButton},
                      StopCase{"EscapeInTraceRead", During::TraceRead, How::Escape}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop in the read of more points that "Coupling Factor" asked for ends
// the whole button: no evaluation of the coarse points, the results as they
// were, and the log says so.
TEST_F(Measuring, StopInTheCouplingFactorsReadEndsTheEvaluation) {
    QuarvexSim sim(300);
    Connect(sim);
    f.ui->Button6->click();
    for (const auto& [field, text] : {std::pair{f.ui->Edit1, "150"}, std::pair{f.ui->Edit2, "250"}}) {
        field->setText(text);
        PressEnter(field);
    }
    // the overview's few points evaluated, as the results on screen
    f.dialogs.Messages.clear(); // the compensation's questions
    f.dialogs.MessageAnswers = {ModalResult::mrIgnore};
    f.ui->Button10->click();
    ASSERT_EQ(f.dialogs.Messages.size(), 1u);
    ASSERT_NE(f.ui->Label30->text(), "---");
    f.ui->Label30->setText("35.0"); // what a new evaluation of the same points would not show
    QStringList shown;
    for (const QLabel* l : {f.ui->Label26, f.ui->Label28, f.ui->Label29, f.ui->Label30, f.ui->Label31})
        shown << l->text();
    const Results before = f.session.results;
    const auto z = Points(*f.graph, 3);
    f.ui->Memo2->clear();
    f.dialogs.Messages.clear();
    sicl::Transcript::Global().Clear();

    for (const How how : {How::Escape, How::StopButton}) {
        SCOPED_TRACE(how == How::Escape ? "Escape" : "Stop");
        WhileMeasuring stop(Sent("*OPC?"), [&] {
            if (how == How::StopButton)
                QTest::mouseClick(f.graph->findChild<QPushButton*>("StopButton"), Qt::LeftButton);
            else
                QTest::keyClick(f.form.get(), Qt::Key_Escape);
        });
        f.dialogs.MessageAnswers = {ModalResult::mrOK}; // "Read More?"
        f.ui->Button10->click();
        ASSERT_TRUE(stop.Done());
        ASSERT_EQ(f.dialogs.Messages.size(), 1u); // the question, nothing after it
        EXPECT_EQ(f.dialogs.Messages[0].Text, "Very Few Measurement Points!\nRead More?");
        QStringList now;
        for (const QLabel* l : {f.ui->Label26, f.ui->Label28, f.ui->Label29, f.ui->Label30, f.ui->Label31})
            now << l->text();
        EXPECT_EQ(now, shown);
        EXPECT_EQ(f.session.results.KEffPercent, before.KEffPercent);
        EXPECT_EQ(f.session.results.FoundMin, before.FoundMin);
        EXPECT_EQ(f.session.results.FoundMax, before.FoundMax);
        EXPECT_EQ(f.session.results.FMinKHz, before.FMinKHz);
        EXPECT_EQ(Points(*f.graph, 3), z);
        EXPECT_EQ(f.Log(), QStringList{"Measurement stopped."});
        f.ui->Memo2->clear();
        f.dialogs.Messages.clear();
        sicl::Transcript::Global().Clear();
    }
}

TEST_F(Measuring, WindowStaysAliveAndTakesNoOtherActionDuringASweep) {
    QuarvexSim sim(300);
    Connect(sim);
    f.ui->Memo2->clear();
    sicl::Transcript::Global().Clear();

    // the window's own timer keeps firing, and a requested repaint is served
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    int paintsBefore = 0;
    WhileMeasuring repaint(Sent("*OPC?"), [&] {
        paintsBefore = f.graph->PaintCount();
        f.graph->Invalidate();
    });
    // clicks on the form's controls do nothing, and are not replayed afterwards
    int paintsDuring = 0;
    WhileMeasuring clicks(Sent("*OPC?", 2), [&] {
        paintsDuring = f.graph->PaintCount();
        QTest::mouseClick(f.ui->Button6, Qt::LeftButton);
        QTest::mouseClick(f.ui->Button7, Qt::LeftButton);
        f.ui->Edit1->setText("100");
        QTest::keyClick(f.ui->Edit1, Qt::Key_Return);
    });
    f.ui->Button6->click();
    timer.stop();
    ASSERT_TRUE(repaint.Done());
    ASSERT_TRUE(clicks.Done());
    // two sweeps of 300 ms: a 10 ms timer that fired on time ticked about 60 times
    EXPECT_GE(ticks, 20);
    EXPECT_GT(paintsDuring, paintsBefore);
    QApplication::processEvents();
    const Strings sent = CommandsSent();
    EXPECT_EQ(CountOf(sent, "MEAS IMPH;SING"), 1);
    EXPECT_EQ(CountOf(sent, "STAR 100000.000"), 0);
    EXPECT_EQ(f.session.measuring.SpanStart, 0.04);
    EXPECT_EQ(f.Count(3), 803);
    EXPECT_TRUE(f.Log().isEmpty()) << f.Log().join('\n').toStdString();
}

TEST_F(Measuring, ClosingDuringASweepStopsItThenCloses) {
    QuarvexSim sim(1500);
    Connect(sim);
    f.ui->Memo2->clear();
    sicl::Transcript::Global().Clear();
    WhileMeasuring close(Sent("*OPC?"), [&] { f.form->close(); });
    f.ui->Button6->click();
    ASSERT_TRUE(close.Done());
    EXPECT_LT(close.SinceAction(), 1000);
    EXPECT_EQ(f.Log(), QStringList{"Measurement stopped."});
    EXPECT_EQ(f.Count(3), 0);
    EXPECT_TRUE(f.form->isVisible()); // closing goes on once the sequence has ended
    QApplication::processEvents();
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_EQ(CommandsSent().back(), "HOLD");
}

} // namespace
