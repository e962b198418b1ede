// "Connect...", "Read New Spectrum", "Read More Points", the range fields and
// the analyzer settings against the in-process simulated analyzer "sim0"
// (sweeps take no time). Connecting waits a real second for the analyzer to
// settle, so one connected window serves the tests of a suite.
#include "base/misc.h"
#include "instrument/sicl.h"
#include "instrument/simlink.h"
#include "simulator/server.h"
#include "tests/instrument/measuringform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// Position of the first line equal to `line` at or after `from`, or -1.
long Find(const Strings& lines, const std::string& line, long from = 0) {
    const auto it = std::find(lines.begin() + from, lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// Whether `wanted` occurs in `lines` in this order (other lines between).
bool InOrder(const Strings& lines, const Strings& wanted) {
    long at = 0;
    for (const std::string& w : wanted) {
        at = Find(lines, w, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

void ExpectSortedPairs(const TFastGraph& g) {
    const auto& z = g.Series[3].Points;
    const auto& theta = g.Series[4].Points;
    ASSERT_EQ(z.size(), theta.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        ASSERT_EQ(z[i].X, theta[i].X) << i;
        if (i > 0) {
            ASSERT_LE(z[i - 1].X, z[i].X) << i;
        }
    }
}

// Records the progress text and whether the hourglass showed at every
// rendering of the measurement chart.
struct RenderedMessages {
    explicit RenderedMessages(MeasuringForm& f) : form(f), previous(f.graph->OnAfterPaint) {
        f.graph->OnAfterPaint = [this](TFastGraph* g) {
            texts << form.session.graph.GraphMessage;
            const QCursor* c = QGuiApplication::overrideCursor();
            hourglass << (c && c->shape() == Qt::WaitCursor);
            previous(g);
        };
    }
    ~RenderedMessages() { form.graph->OnAfterPaint = previous; }
    MeasuringForm& form;
    std::function<void(TFastGraph*)> previous;
    QStringList texts;
    QList<bool> hourglass;
};

class Connected : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sicl::ResetSimulators();
        sicl::Transcript::Global().Clear();
        shared_ = new MeasuringForm;
        shared_->form->show();
        shared_->Connect("sim0");
        connection_ =
            new ConnectionRecord{CommandsSent(), shared_->Log(), shared_->ui->PageControl1->currentIndex()};
    }
    static void TearDownTestSuite() {
        delete shared_;
        delete connection_;
        shared_ = nullptr;
        connection_ = nullptr;
    }
    void SetUp() override {
        ui->Memo2->clear();
        sicl::Transcript::Global().Clear();
    }
    void TearDown() override {
        if (HasFailure()) std::cout << "Instrument traffic:\n" << sicl::Transcript::Global().Text();
    }

    TForm1* form() const { return shared_->form.get(); }
    // Shows the measurement page, so that the chart paints when invalidated.
    void ShowMeasurementPage() {
        ui->PageControl1->setCurrentWidget(ui->TabSheet3);
        QApplication::processEvents();
    }

    struct ConnectionRecord {
        Strings Sent;
        QStringList Log;
        int Page;
    };
    MeasuringForm& f = *shared_;
    Ui::TForm1* ui = shared_->ui;
    TFastGraph& graph = *shared_->graph;
    Session& session = shared_->session;
    static MeasuringForm* shared_;
    static ConnectionRecord* connection_;
};
MeasuringForm* Connected::shared_ = nullptr;
Connected::ConnectionRecord* Connected::connection_ = nullptr;

TEST_F(Connected, ConnectLogsPresetsCompensatesAndShowsTheSamplePage) {
    EXPECT_EQ(connection_->Log,
              (QStringList{"Initializing HP Controller...", "HPIB Controller initialized - sim0",
                           "Initializing Agilent 4294A...", "Agilent 4294A initialized - Adress: 17",
                           "Calibrating Sampleholder...", "OPEN Calibration Complete...",
                           "SHORT Calibration Complete...", "Calibration Complete."}));
    EXPECT_EQ(connection_->Page, 1); // "Sample"
    const Strings& sent = connection_->Sent;
    EXPECT_TRUE(InOrder(sent, {"PRES", "*OPC?", "STAR?", "STOP?", "COMA", "*OPC?", "COMB", "*OPC?",
                               "COMSTA ON", "COMSTB ON", "POIN 401"}));
    EXPECT_EQ(sent.back(), "POIN 401");
    EXPECT_EQ(session.measuring.DeviceStartKHz, 0.04);
    EXPECT_EQ(session.measuring.DeviceStopKHz, 110000);
    EXPECT_EQ(session.measuring.ZoomStack[0].Start, 0.04);
    EXPECT_EQ(session.measuring.ZoomStack[0].Stop, 110000);
    EXPECT_EQ(session.measuring.ZoomLevel, 0);
    EXPECT_NE(session.measuring.DeviceId, 0);
    for (QWidget* b : {ui->Button6, ui->Button7, ui->Button8, ui->Button11, ui->Button13, ui->Button17})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    ASSERT_GE(f.dialogs.Messages.size(), 2);
    EXPECT_EQ(f.dialogs.Messages[0].Text, "Calibration - Open Contacts");
    EXPECT_EQ(f.dialogs.Messages[1].Text, "Calibration - Close Contacts");
    for (int i : {0, 1}) {
        EXPECT_EQ(f.dialogs.Messages[i].Kind, MsgKind::Custom);
        EXPECT_EQ(f.dialogs.Messages[i].Buttons, MsgButtons{mbOK});
    }
}

TEST_F(Connected, NewSpectrumFillsTheRawAndDisplayedSeries) {
    ui->Label24->setText("1.234");
    ui->Label30->setText("35.0");
    const int sounds = f.dialogs.Sounds;
    ShowMeasurementPage();
    RenderedMessages rendered(f);
    ui->Button6->click();

    // 401 points per segment and the spot point at 1 kHz
    ASSERT_EQ(f.Count(3), 803);
    ASSERT_EQ(f.Count(4), 803);
    ExpectSortedPairs(graph);
    std::vector<TFastPoint> z(graph.Series[3].Points.begin(), graph.Series[3].Points.end());
    std::vector<TFastPoint> theta(graph.Series[4].Points.begin(), graph.Series[4].Points.end());
    const auto spot = std::find_if(z.begin(), z.end(), [](const TFastPoint& p) { return p.X == 1.0; });
    ASSERT_NE(spot, z.end());
    EXPECT_EQ(spot->Y, session.results.SpotZ);
    EXPECT_EQ(theta[spot - z.begin()].Y, session.results.SpotTheta);
    theta.erase(theta.begin() + (spot - z.begin()));
    z.erase(spot);
    // each point where the analyzer measured it: 400 steps per segment, both
    // segments meeting at 5 MHz
    const double step = (5000 - 0.04) / 400;
    EXPECT_EQ(z[0].X, 0.04);
    EXPECT_NEAR(z[1].X - z[0].X, step, 1e-9);
    EXPECT_EQ(z[400].X, 5000); // the first segment ends exactly at 5 MHz
    EXPECT_EQ(z[401].X, 5000); // and the second starts there
    EXPECT_NEAR(z[402].X - z[401].X, 105000.0 / 400, 1e-9);
    EXPECT_EQ(z[801].X, 110000);
    for (std::size_t i = 0; i < z.size(); ++i) {
        ASSERT_GT(z[i].Y, 0) << i;
        ASSERT_TRUE(theta[i].Y >= -90 && theta[i].Y <= 90) << i;
    }
    // |Z| - theta shown as measured
    ASSERT_EQ(f.Count(1), 803);
    ASSERT_EQ(f.Count(2), 803);
    for (int i = 0; i < f.Count(3); i += 57) {
        EXPECT_EQ(graph.Series[1].Points[i].Y, graph.Series[3].Points[i].Y);
        EXPECT_EQ(graph.Series[2].Points[i].Y, graph.Series[4].Points[i].Y);
    }

    const Strings sent = CommandsSent();
    EXPECT_TRUE(InOrder(sent, {"CENT 1000.000;SPAN 0;SING",
                               "*OPC?",
                               "TRAC A",
                               "OUTPDTRC?",
                               "TRAC B",
                               "OUTPDTRC?",
                               "CONT;TRAC A;AUTO;TRAC B;AUTO",
                               "STAR 40.000",
                               "STOP 5000000.000",
                               "MEAS IMPH;SING",
                               "*OPC?",
                               "TRAC B",
                               "OUTPDTRC?",
                               "TRAC A",
                               "OUTPDTRC?",
                               "STAR 5000000.000",
                               "STOP 110000000.000",
                               "SING",
                               "*OPC?",
                               "TRAC B",
                               "OUTPDTRC?",
                               "TRAC A",
                               "OUTPDTRC?",
                               "MEAS IMPH",
                               "TRAC A",
                               "FMT LOGY",
                               "TRAC B",
                               "FMT LINY",
                               "STAR 40.000",
                               "STOP 110000000.000",
                               "CONT;TRAC A;AUTO;TRAC B;AUTO"}));
    EXPECT_EQ(sent.back(), "CONT;TRAC A;AUTO;TRAC B;AUTO");

    // the progress text was on the chart while the analyzer swept, and is gone
    ASSERT_FALSE(rendered.texts.isEmpty());
    EXPECT_EQ(rendered.texts.first(), "Measuring Capacity..."); // the spot measurement comes first
    EXPECT_TRUE(rendered.texts.contains("Measuring Loss Tangent..."));
    EXPECT_TRUE(rendered.texts.contains("Loading Overview..."));
    EXPECT_TRUE(rendered.hourglass.first());
    EXPECT_TRUE(session.graph.GraphMessage.isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(rendered.texts.last().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(f.dialogs.Sounds, sounds + 2); // the spot measurement and the spectrum
    EXPECT_FALSE(session.graph.ResonanceMarked);
    ASSERT_TRUE(session.results.CapacitanceNF);
    EXPECT_EQ(ui->Label24->text().toStdString(),
              FormatFixed(1, 6, *session.results.CapacitanceNF)); // the spot values
    EXPECT_GT(*session.results.CapacitanceNF, 0);
    EXPECT_EQ(ui->Label30->text(), "---");
    EXPECT_EQ(ui->Edit1->text(), "0.040");
    EXPECT_EQ(ui->Edit2->text(), "110000.000");
    EXPECT_TRUE(f.Log().isEmpty()) << f.Log().join('\n').toStdString();
}

TEST_F(Connected, RangeFieldsZoomAndMorePointsFillTheSpan) {
    ui->Button6->click();
    ASSERT_EQ(f.Count(3), 803);
    sicl::Transcript::Global().Clear();
    ui->Edit1->setText("100");
    PressEnter(ui->Edit1);
    ui->Edit2->setText("200");
    PressEnter(ui->Edit2);
    EXPECT_EQ(session.measuring.SpanStart, 100);
    EXPECT_EQ(session.measuring.SpanStop, 200);
    EXPECT_EQ(graph.XAxis.Min, 100);
    EXPECT_EQ(graph.XAxis.Max, 200);
    const Strings sent = CommandsSent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Strings(sent.end() - 3, sent.end()),
              (Strings{"STAR 100000.000", "STOP 200000.000", "TRAC A;AUTO;TRAC B;AUTO;CONT"}));

    RenderedMessages rendered(f);
    ui->Button7->click();
    EXPECT_EQ(rendered.texts.value(0), "Reading more Points...");
    EXPECT_TRUE(rendered.hourglass.value(0));
    ASSERT_EQ(f.Count(3), 803 + 401);
    ExpectSortedPairs(graph);
    // every new point lies at 100 + 100 k / 400 kHz
    const auto& z = graph.Series[3].Points;
    int found = 0;
    for (int k = 0; k <= 400; ++k) {
        const double x = 100 + 100.0 * k / 400;
        found +=
            std::any_of(z.begin(), z.end(), [x](const TFastPoint& p) { return std::abs(p.X - x) < 1e-9; });
    }
    EXPECT_EQ(found, 401);
    EXPECT_EQ(std::count_if(z.begin(), z.end(), [](const TFastPoint& p) { return p.X >= 100 && p.X < 200; }),
              400 + 8); // (the last at 200 kHz itself) and eight points of the overview
    EXPECT_EQ(f.Count(1), 803 + 401);
    // the analyzer swept the span shown, and is back at the zoom entry: the
    // range typed into the fields
    EXPECT_TRUE(
        InOrder(CommandsSent(), {"MEAS IMPH;SING", "*OPC?", "TRAC B", "OUTPDTRC?", "TRAC A", "OUTPDTRC?"}));
    EXPECT_EQ(session.measuring.SpanStart, 100);
    EXPECT_EQ(session.measuring.SpanStop, 200);
}

TEST_F(Connected, ZoomSendsTheSpanInAscendingOrder) {
    form()->zoom(200, 100);
    EXPECT_EQ(CommandsSent(),
              (Strings{"STAR 100000.000", "STOP 200000.000", "TRAC A;AUTO;TRAC B;AUTO;CONT"}));
    EXPECT_EQ(ui->Edit1->text(), "100.000");
    EXPECT_EQ(ui->Edit2->text(), "200.000");
}

TEST_F(Connected, ApplySendsAndLogsTheSettings) {
    ui->Edit12->setText("1");
    PressEnter(ui->Edit12);
    ui->Edit14->setText("0.500");
    PressEnter(ui->Edit14);
    ui->Edit15->setText("0.000");
    PressEnter(ui->Edit15);
    EXPECT_TRUE(CommandsSent().empty()); // leaving the fields sends nothing
    ui->Button17->click();
    EXPECT_EQ(CommandsSent(), (Strings{"PAVERFACT 1;PAVER ON;AVERREST", "POWMOD VOLT;POWE 0.500",
                                       "DCMOD VOLT;DCV 0.000;DCO"}));
    EXPECT_EQ(f.Log(),
              (QStringList{"Average = 1 set.", "Voltagelevel = 0.500 set.", "Biaslevel = 0.000 set."}));

    ui->Memo2->clear();
    sicl::Transcript::Global().Clear();
    ui->Edit12->setText("1000");
    PressEnter(ui->Edit12);
    ui->Edit15->setText("-55");
    PressEnter(ui->Edit15);
    ui->Button17->click();
    EXPECT_EQ(CommandsSent(), (Strings{"PAVERFACT 256;PAVER ON;AVERREST", "POWMOD VOLT;POWE 0.500",
                                       "DCMOD VOLT;DCV -40.000;DCO"}));
    EXPECT_EQ(f.Log()[2], "Biaslevel = -40.000 set.");
}

TEST_F(Connected, PresetKeepsTheSession) {
    form()->zoom(100, 200);
    sicl::Transcript::Global().Clear();
    ui->Button13->click();
    EXPECT_EQ(CommandsSent(), (Strings{"PRES", "*OPC?"}));
    EXPECT_EQ(f.Log(), QStringList{"Agilent 4294A set to Presets."});
    EXPECT_EQ(session.measuring.SpanStart, 100);
}

TEST_F(Connected, CalibrationRunsBothStepsOrStopsAtTheFirstBox) {
    f.dialogs.MessageAnswers = {ModalResult::mrOK, ModalResult::mrNone};
    ui->Button11->click();
    EXPECT_EQ(CommandsSent(),
              (Strings{"COMA", "*OPC?", "COMB", "*OPC?", "COMSTA ON", "COMSTB ON", "POIN 401"}));
    EXPECT_EQ(f.Log(), (QStringList{"Calibrating Sampleholder...", "OPEN Calibration Complete...",
                                    "SHORT Calibration Complete...", "Calibration Complete."}));

    // closing the first box any other way than with OK
    for (ModalResult closed : {ModalResult::mrNone, ModalResult::mrCancel}) {
        ui->Memo2->clear();
        sicl::Transcript::Global().Clear();
        f.dialogs.MessageAnswers = {closed};
        ui->Button11->click();
        EXPECT_TRUE(CommandsSent().empty());
        EXPECT_EQ(f.Log(), (QStringList{"Calibrating Sampleholder...", "Warning: Calibration Aborted!"}));
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Connected, LogSwitchesSetTheAnalyzersTraceFormats) {
    ui->CheckBox2->click();
    EXPECT_EQ(CommandsSent(), (Strings{"TRAC A", "FMT LOGY", "TRAC B", "FMT LOGY"}));
    sicl::Transcript::Global().Clear();
    ui->CheckBox2->click();
    EXPECT_EQ(CommandsSent(), (Strings{"TRAC A", "FMT LOGY", "TRAC B", "FMT LINY"}));
}

TEST_F(Connected, ChosenParameterGoesToTheAnalyzerAndTheChart) {
    ui->Button6->click();
    sicl::Transcript::Global().Clear();
    ui->ComboBox1->setCurrentIndex(1); // the user picks "Rs - X"
    emit ui->ComboBox1->activated(1);
    EXPECT_EQ(CommandsSent().front(), "MEAS IRIM");
    const auto& z = graph.Series[3].Points;
    const auto& theta = graph.Series[4].Points;
    for (std::size_t i = 0; i < z.size(); i += 97) {
        const double rad = theta[i].Y * 3.14159265358979323846 / 180;
        EXPECT_NEAR(graph.Series[1].Points[i].Y, z[i].Y * std::cos(rad), z[i].Y * 1e-12);
        EXPECT_NEAR(graph.Series[2].Points[i].Y, z[i].Y * std::sin(rad), z[i].Y * 1e-12);
    }
    // a new spectrum keeps the chosen pair, and ruecksetzen selects it on the analyzer
    sicl::Transcript::Global().Clear();
    ui->Button6->click();
    EXPECT_EQ(graph.YAxis.Title, "Rs [Ohm]");
    EXPECT_TRUE(InOrder(CommandsSent(),
                        {"MEAS IMPH;SING", "MEAS IRIM", "MEAS IRIM", "CONT;TRAC A;AUTO;TRAC B;AUTO"}));
    ui->ComboBox1->setCurrentIndex(0);
    form()->ComboBox1Change();
}

// A window of its own, connected three times: nothing at the first name, the
// analyzer after correcting it, nothing at another address.
TEST(Reconnect, FollowsTheFieldsAndEnablesOnlyWhatFoundTheAnalyzer) {
    sicl::ResetSimulators();
    sicl::Transcript::Global().Clear();
    MeasuringForm f;
    const auto buttons = {f.ui->Button6,  f.ui->Button7,  f.ui->Button8,
                          f.ui->Button11, f.ui->Button13, f.ui->Button17};
    auto enabled = [&] {
        int n = 0;
        for (QPushButton* b : buttons)
            n += b->isEnabled();
        return n;
    };

    f.Connect("nosuch0");
    EXPECT_EQ(f.Log(), (QStringList{"Initializing HP Controller...", "HPIB Controller initialized - nosuch0",
                                    "Error: Agilent 4294A not found!"}));
    EXPECT_EQ(enabled(), 0);
    EXPECT_EQ(f.ui->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(f.session.measuring.DeviceId, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // the corrected interface name is the one opened
    f.ui->Memo2->clear();
    f.Connect("sim0");
    EXPECT_EQ(f.Log().value(1), "HPIB Controller initialized - sim0");
    EXPECT_EQ(f.Log().last(), "Calibration Complete.");
    EXPECT_EQ(enabled(), 6);
    const std::int32_t found = f.session.measuring.DeviceId;
    EXPECT_NE(found, 0);

    // no analyzer at the address: the three lines, and the measuring buttons
    // are off again; the previous device session does not stay open
    f.ui->Memo2->clear();
    f.ui->PageControl1->setCurrentIndex(0);
    sicl::Transcript::Global().Clear();
    f.Connect("sim0", 5);
    EXPECT_EQ(f.Log(), (QStringList{"Initializing HP Controller...", "HPIB Controller initialized - sim0",
                                    "Error: Agilent 4294A not found!"}));
    EXPECT_EQ(enabled(), 0);
    EXPECT_EQ(f.ui->PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.session.measuring.DeviceId, 0);
    const auto entries = sicl::Transcript::Global().Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].Id, found);
    EXPECT_EQ(entries[0].Data, "iclose");
    EXPECT_TRUE(CommandsSent().empty());
}

// The analyzer stops answering in the spot step of "Read New Spectrum".
TEST(AnalyzerFault, SilentAnalyzerEndsTheActionWithoutInventedPoints) {
    sicl::ResetSimulators();
    sicl::Transcript::Global().Clear();
    MeasuringForm f;
    f.Connect("sim0");
    ASSERT_TRUE(f.ui->Button6->isEnabled());
    const auto noLimit = qScopeGuard([] { sicl::SetTimeoutLimit(0); });
    sicl::SetTimeoutLimit(150); // the 30 s and 2 s waits end after 150 ms
    sim::Faults silent;
    silent.SilentAfter = 0;
    sicl::SetSimulatorFaults("sim0", silent);
    f.ui->Memo2->clear();
    sicl::Transcript::Global().Clear();
    const int sounds = f.dialogs.Sounds;
    const qsizetype messages = f.dialogs.Messages.size();

    const auto t0 = Clock::now();
    f.ui->Button6->click();
    const auto took = Clock::now() - t0;
    EXPECT_LT(took, std::chrono::seconds(2));
    // nothing measured, nothing shown: no zeros standing in for missing values
    for (int series = 1; series <= 4; ++series)
        EXPECT_EQ(f.Count(series), 0) << series;
    // the spot step's time-out ends the action: the sweeps are not started
    EXPECT_EQ(f.Log(), QStringList{"Error: No answer from Agilent 4294A - Timeout occurred!"});
    const Strings sent = CommandsSent();
    EXPECT_EQ(Find(sent, "MEAS IMPH;SING"), -1);
    EXPECT_EQ(sent.back(), "HOLD");
    // the action ended as usual: cursor, message, analyzer display, buttons
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.session.graph.GraphMessage.isEmpty());
    EXPECT_EQ(f.dialogs.Sounds, sounds); // no beep: the action did not finish
    EXPECT_EQ(f.dialogs.Messages.size(), messages);
    EXPECT_TRUE(f.ui->Button6->isEnabled());

    // the window stays usable: once the analyzer answers again, a spectrum comes
    sicl::SetSimulatorFaults("sim0", sim::Faults{});
    f.ui->Button6->click();
    EXPECT_EQ(f.Count(3), 803);
    EXPECT_EQ(f.Count(1), 803);

    // a short trace in "Read More Points" adds nothing and keeps what is there
    sim::Faults shortTrace;
    shortTrace.ShortTrace = 10;
    sicl::SetSimulatorFaults("sim0", shortTrace);
    f.ui->Memo2->clear();
    f.ui->Button7->click();
    EXPECT_EQ(f.Count(3), 803);
    EXPECT_EQ(f.Count(4), 803);
    EXPECT_EQ(f.Log(), QStringList{"Error: Incomplete trace from Agilent 4294A - no points added!"});

    // closing the window afterwards closes the device and loses nothing
    sicl::Transcript::Global().Clear();
    f.form.reset();
    bool closed = false;
    for (const auto& e : sicl::Transcript::Global().Entries())
        closed = closed || (e.Kind == '!' && e.Data == "iclose");
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.session.measuring.DeviceId, 0);
}

// A call that a VXI-11 gateway holds (the analyzer never completes its
// sweep, the wait is 30 s): "Stop", Escape and closing the window each end it
// at once, and the analyzer is told to hold.
enum class Ending { StopButton, Escape, CloseWindow };

class StuckVxi11Call : public ::testing::TestWithParam<Ending> {};

TEST_P(StuckVxi11Call, EndsAtOnce) {
    sim::ServerOptions options;
    options.RawPort = options.AdapterPort = -1;
    options.Vxi11Port = 0;
    sim::SimServer gateway(options);
    std::string error;
    ASSERT_TRUE(gateway.Listen(error)) << error;
    gateway.Start();
    MeasuringForm f;
    f.form->show();
    f.dialogs.MessageAnswers = {ModalResult::mrCancel}; // no compensation
    f.Connect(QStringLiteral("lan[127.0.0.1:%1]:gpib0").arg(gateway.Vxi11Port()));
    ASSERT_TRUE(f.ui->Button6->isEnabled()) << f.Log().join('\n').toStdString();
    sim::Faults stuck;
    stuck.OpcMissing = true;
    gateway.SetFaults(stuck);
    f.ui->Memo2->clear();
    sicl::Transcript::Global().Clear();

    // once the completion query is out, end the wait as the user would
    Clock::time_point endedAt{};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const Strings sent = CommandsSent();
        if (endedAt != Clock::time_point{} || Find(sent, "*OPC?") < 0) return;
        endedAt = Clock::now();
        switch (GetParam()) {
        case Ending::StopButton:
            f.graph->findChild<QPushButton*>(QStringLiteral("StopButton"))->click();
            break;
        case Ending::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(f.ui->Edit7, &escape);
            break;
        }
        case Ending::CloseWindow:
            f.form->close();
            break;
        }
    });
    poll.start(5);
    f.ui->Button6->click();
    poll.stop();
    ASSERT_NE(endedAt, Clock::time_point{});
    EXPECT_LT(Clock::now() - endedAt, std::chrono::seconds(3)); // not the 30 s wait
    EXPECT_EQ(f.Log(), QStringList{"Measurement stopped."});
    EXPECT_EQ(CommandsSent().back(), "HOLD");
    EXPECT_EQ(f.Count(3), 0);
    QApplication::processEvents();
    EXPECT_EQ(f.form->isVisible(), GetParam() != Ending::CloseWindow);
    f.form.reset();
    gateway.Stop();
}

INSTANTIATE_TEST_SUITE_P(Ways, StuckVxi11Call,
                         ::testing::Values(Ending::StopButton, Ending::Escape, Ending::CloseWindow),
                         [](const auto& info) {
                             switch (info.param) {
                             case Ending::StopButton:
                                 return std::string("StopButton");
                             case Ending::Escape:
                                 return std::string("Escape");
                             case Ending::CloseWindow:
                                 return std::string("CloseWindow");
                             }
                             return std::string();
                         });

} // namespace
