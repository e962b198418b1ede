// The measuring controller: "Connect...", "Read New Spectrum" and "Read More
// Points" (the analyzer is opened, preset and compensated, and its sweeps
// fill the raw series 3 (|Z| in Ohm) and 4 (theta in degrees) of the
// measurement chart), the analyzer settings, the log and the text on the
// chart. The acquisition engine runs the analyzer's side; these functions
// start it and show what it measured.
#include "instrument/measuringcontroller.h"

#include "app/guard.h"
#include "base/fieldnumber.h"
#include "base/misc.h"
#include "base/numread.h"
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuring.h"
#include "instrument/measuringstate.h"
#include "instrument/siclobject.h"
#include "instrument/transcript.h"
#include "measurement/measurementchart.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMessagePoints = 10;

std::string Fixed3(double v) {
    return FormatFixed(1, 3, v);
}

} // namespace

MeasuringController::MeasuringController(QWidget& window, MeasuringState& state, GraphState& graph,
                                         const SampleGeometry& geometry, ShownMeasurement& shown,
                                         Dialogs& dialogs, const MeasuringControls& controls,
                                         MeasuringHooks hooks)
    : window_(window), state_(state), graph_(graph), geometry_(geometry), shown_(shown), dialogs_(dialogs),
      c_(controls), hooks_(std::move(hooks)) {
    sequences_ = std::make_unique<SequenceRunner>(
        window, *c_.Chart, dialogs,
        SequenceView{[this](const QString& line) { LogLine(line); },
                     [this](const QString& text) {
                         if (text != graph_.GraphMessage) ShowGraphMessageNow(text);
                     },
                     [this](const QString& text) { ShowGraphMessageNow(text); },
                     [this] { DropGraphMessage(); }});
    InitTranscriptMenu();
}

MeasuringController::~MeasuringController() = default;

void MeasuringController::InitChart() {
    ApplyMeasurementChartStart(*c_.Chart);
    c_.Chart->Invalidate();
}

void MeasuringController::LogLine(const QString& line) {
    c_.Log->appendPlainText(line);
}

void MeasuringController::SetMeasuringButtonsEnabled(bool enabled) {
    for (QPushButton* b : {c_.NewSpectrum, c_.MorePoints, c_.Calibrate, c_.Preset, c_.Apply})
        b->setEnabled(enabled);
    hooks_.EnableSpotMeasurement(enabled);
}

// ---- Connection and acquisition ----

void MeasuringController::Connect() {
    if (SequenceRunning()) return;
    LogLine(QStringLiteral("Initializing HP Controller..."));
    const QString controllerName = c_.Interface->text();
    const std::string interfaceName = controllerName.toStdString();
    if (!state_.Sicl)
        state_.Sicl = std::make_shared<TSicl>(interfaceName, hp4294::kDefaultTimeoutMs);
    else
        state_.Sicl->InterfaceName = interfaceName; // a corrected name takes effect
    if (!state_.Sicl) {
        LogLine(QStringLiteral("Error: HPIB Controller not found!"));
        SetMeasuringButtonsEnabled(false);
        return;
    }
    LogLine(QStringLiteral("HPIB Controller initialized - ") + controllerName);
    TSicl& sicl = *state_.Sicl;
    const std::int32_t address = c_.Address->value();
    const std::int32_t previousId = state_.DeviceId;
    acquisition::Connection connection;
    const bool completed = RunSequence(
        [&](acquisition::Run& run) { acquisition::Connect(run, sicl, address, previousId, connection); }, {});
    state_.DeviceId = connection.Id; // also when stopped, so that it is closed at the end
    if (!completed || !connection.Found) {
        SetMeasuringButtonsEnabled(false);
        return;
    }
    state_.Applied = {}; // preset
    state_.DeviceStartKHz = connection.DeviceStartKHz;
    state_.DeviceStopKHz = connection.DeviceStopKHz;
    state_.SpanStart = state_.DeviceStartKHz;
    state_.SpanStop = state_.DeviceStopKHz;
    state_.ZoomStack[0] = ZoomEntry{state_.DeviceStopKHz, state_.DeviceStartKHz};
    state_.ZoomLevel = 0;
    SetMeasuringButtonsEnabled(true);
    CalibrateSampleHolder();
    hooks_.ShowMeasurementPage();
}

acquisition::Display MeasuringController::Display() const {
    acquisition::Display d;
    // the parameter list's choice, which the new traces are shown in
    d.ParamIndex = c_.Parameter->currentIndex() + 1;
    d.LogA = state_.LogTraceA;
    d.LogB = state_.LogTraceB;
    d.SpanStart = std::min(state_.SpanStart, state_.SpanStop);
    d.SpanStop = std::max(state_.SpanStart, state_.SpanStop);
    const ZoomEntry& shown = state_.ZoomStack[std::clamp(state_.ZoomLevel, 0, MeasuringState::kMaxZoomLevel)];
    d.ShownStart = shown.Start;
    d.ShownStop = shown.Stop;
    return d;
}

// A stopped spectrum changes nothing: the chart and the results keep what
// they showed before.
void MeasuringController::ReadNewSpectrum() {
    if (SequenceRunning()) return;
    TFastGraph& g = *c_.Chart;
    hooks_.BackupSpectrum();
    // a stop, in the spot step or in the sweeps, leaves the results as they
    // were: the labels, the values behind them and their verdicts
    const std::function<void()> restoreResults = hooks_.KeepResults();
    hooks_.ClearResults(kAllResults);
    if (!hooks_.MeasureSpot()) {
        restoreResults();
        return;
    }

    // an error ending the action must not leave the progress text standing
    const auto dropMessage = qScopeGuard([&] { DropGraphMessage(); });
    const double start = state_.DeviceStartKHz;
    const double stop = state_.DeviceStopKHz;
    const acquisition::Display display = Display();
    std::vector<acquisition::Sweep> sweeps;
    const bool completed = RunSequence(
        [&](acquisition::Run& run) { sweeps = acquisition::NewSpectrum(run, start, stop, display); },
        hp4294::DeviceOf(state_), acquisition::kNewSpectrumProgress);
    if (!completed) {
        restoreResults();
        return;
    }
    // titled with the sample name field's text, so that what is saved and
    // stored is named as the field shows
    const SampleInfo sample = hooks_.Sample();
    Measurement m =
        acquisition::MakeMeasurement(sweeps, hooks_.NewSpectrumSpot(), sample.Name, state_.Applied);
    m.Sample = sample;
    // The canvas needs no preparation: the after-paint handler draws the
    // progress text on a white background of its own.
    g.ClearAll();
    ShowMeasurement(g, m,
                    PairView{c_.Parameter->currentIndex() + 1, geometry_.ElectrodeDistanceMM,
                             geometry_.ElectrodeAreaMM2});
    ShowParameter();
    shown_.Set(std::move(m));
    graph_.ResonanceMarked = false;
    graph_.GraphMessage.clear();
    ShowRestoredDisplay();
    hooks_.ClearResults(kResultKMode | kResultFMin | kResultFMax | kResultKEff | kResultQMech);
}

bool MeasuringController::ReadMorePoints() {
    if (SequenceRunning()) return false;
    TFastGraph& g = *c_.Chart;
    const auto dropMessage = qScopeGuard([&] { DropGraphMessage(); });
    const acquisition::Display display = Display();
    std::vector<acquisition::Sweep> sweeps;
    const bool completed =
        RunSequence([&](acquisition::Run& run) { sweeps = acquisition::MorePoints(run, display); },
                    hp4294::DeviceOf(state_), acquisition::kMorePointsProgress);
    if (!completed) return false;
    // the points come to the measurement shown, whatever brought it
    Measurement m = shown_.Get();
    m.Title = g.Title; // a sample name given meanwhile titles it
    acquisition::AddSweeps(m, sweeps);
    ShowMeasurement(g, m,
                    PairView{c_.Parameter->currentIndex() + 1, geometry_.ElectrodeDistanceMM,
                             geometry_.ElectrodeAreaMM2});
    ShowParameter();
    shown_.Set(std::move(m));
    graph_.GraphMessage.clear();
    ShowRestoredDisplay();
    return true;
}

void MeasuringController::CloseAnalyzer() {
    if (!state_.Sicl) return;
    state_.Sicl->CloseDevice(state_.DeviceId);
    state_.DeviceId = 0;
}

// ---- Analyzer settings and compensation ----
// Leaving a field only stores and shows the limited value; the analyzer gets
// it with "Apply".

void MeasuringController::TakeStartSettings() {
    state_.BiasVolts = FieldReal(c_.Bias->text().toStdString());
    state_.OscLevelVolts = FieldReal(c_.OscLevel->text().toStdString());
}

void MeasuringController::AveragingLeft() {
    // a text that is not a whole number raises the conversion error and changes nothing
    state_.Averaging = measuring::LimitAveraging(StrToInt(c_.Averaging->text().toStdString()));
    c_.Averaging->setText(QString::fromStdString(FormatInt(state_.Averaging)));
}

void MeasuringController::OscLevelLeft() {
    state_.OscLevelVolts = measuring::LimitOscLevel(FieldDecimalStrict(c_.OscLevel->text().toStdString()));
    c_.OscLevel->setText(QString::fromStdString(Fixed3(state_.OscLevelVolts)));
}

void MeasuringController::BiasLeft() {
    state_.BiasVolts = measuring::LimitBias(FieldDecimalStrict(c_.Bias->text().toStdString()));
    c_.Bias->setText(QString::fromStdString(Fixed3(state_.BiasVolts)));
}

void MeasuringController::ApplySettings() {
    if (SequenceRunning()) return;
    const acquisition::Settings settings{state_.Averaging, state_.OscLevelVolts, state_.BiasVolts};
    if (RunSequence([&](acquisition::Run& run) { acquisition::ApplySettings(run, settings); },
                    hp4294::DeviceOf(state_)))
        state_.Applied.Values = settings;
}

void MeasuringController::Preset() {
    if (SequenceRunning()) return;
    if (RunSequence([](acquisition::Run& run) { acquisition::Preset(run); }, hp4294::DeviceOf(state_)))
        state_.Applied = {};
}

// The hourglass shows only while the analyzer measures, not over the two
// message boxes.
void MeasuringController::CalibrateSampleHolder() {
    if (SequenceRunning()) return;
    bool compensated = false;
    if (RunSequence([&](acquisition::Run& run) { compensated = acquisition::Compensate(run); },
                    hp4294::DeviceOf(state_)))
        state_.Applied.Compensated = state_.Applied.Compensated || compensated;
}

// ---- Sequences ----

bool MeasuringController::RunSequence(const std::function<void(acquisition::Run&)>& sequence,
                                      const hp4294::Device& device, const QString& progress) {
    return sequences_->Run(sequence, device, progress);
}

bool MeasuringController::SequenceRunning() const {
    return sequences_->Running();
}

void MeasuringController::StopSequence() {
    sequences_->Stop();
}

bool MeasuringController::PutOffCloseWhileRunning() {
    return sequences_->PutOffClose();
}

// ---- What the chart shows on top of every rendering: the resonance markers
// and the prompt or progress text GraphMessage in its middle ----

void MeasuringController::AfterPaint(TFastGraph& chart) {
    // the rendering has painted over any cursor line
    graph_.CursorX = -200;
    if (graph_.ResonanceMarked) hooks_.DrawResonanceMarkers(chart);
    DrawGraphMessage(chart);
}

// Bold red 10-point text on white, centred on the chart's middle with its top
// edge there. An empty text draws nothing.
void MeasuringController::DrawGraphMessage(TFastGraph& chart) {
    const QString text = graph_.GraphMessage;
    if (text.isEmpty()) return;
    QRect placed;
    chart.DrawOnCanvas([&](QPainter& p) {
        const double dpiY = p.device() ? p.device()->logicalDpiY() : 96;
        QFont font = chart.font();
        font.setBold(true);
        font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(kMessagePoints * dpiY / 72))));
        const QFontMetrics fm(font, p.device());
        const int w = fm.horizontalAdvance(text);
        const QRect box(chart.width() / 2 - w / 2, chart.height() / 2, w, fm.height());
        p.fillRect(box, Qt::white);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(box.left(), box.top() + fm.ascent(), text);
        placed = box;
    });
    if (SequenceRunning()) sequences_->PlaceStopButton(placed);
}

void MeasuringController::ShowGraphMessageNow(const QString& text) {
    graph_.GraphMessage = text;
    c_.Chart->Repaint();
}

void MeasuringController::DropGraphMessage() {
    if (graph_.GraphMessage.isEmpty()) return;
    graph_.GraphMessage.clear();
    c_.Chart->Invalidate();
}

// ---- Saving the analyzer traffic from the log's context menu ----

void MeasuringController::InitTranscriptMenu() {
    QPlainTextEdit* log = c_.Log;
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    // the window as the connection's context: its end disconnects it
    QObject::connect(log, &QWidget::customContextMenuRequested, &window_, [this, log](const QPoint& pos) {
        std::unique_ptr<QMenu> menu(log->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(QStringLiteral("Save Traffic Transcript..."), &window_,
                        [this] { Guarded(dialogs_, [&] { SaveTranscript(); }); });
        menu->exec(log->mapToGlobal(pos));
    });
}

void MeasuringController::SaveTranscript() {
    FileDialogRequest request = hooks_.SaveDialog();
    request.Title = QStringLiteral("Save Traffic Transcript...");
    request.Filter = QStringLiteral("Transcript (txt)|*.txt");
    request.FilterIndex = 1;
    request.DefaultExt = QStringLiteral("txt");
    request.FileName.clear();
    request.OnTypeChange = nullptr;
    request.ConfirmOverwrite = true;
    const auto answer = dialogs_.SaveFile(request);
    if (!answer) return;
    WriteFileBytes(answer->FileName, QByteArray::fromStdString(sicl::Transcript::Global().Text()));
}
