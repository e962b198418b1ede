// "Connect...", "Read New Spectrum" and "Read More Points": the analyzer is
// opened, preset and compensated, and its sweeps fill the raw series 3 (|Z| in
// Ohm) and 4 (theta in degrees) of the measurement chart. The acquisition
// engine runs the analyzer's side; these handlers start it and show what it
// measured.
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measurechart.h"
#include "instrument/siclobject.h"
#include "ui_form1.h"

#include <QScopeGuard>
#include <algorithm>

void TForm1::LogLine(const QString& line) {
    ui_->Memo2->appendPlainText(line);
}

void TForm1::SetMeasuringButtonsEnabled(bool enabled) {
    for (QPushButton* b :
         {ui_->Button6, ui_->Button7, ui_->Button8, ui_->Button11, ui_->Button13, ui_->Button17})
        b->setEnabled(enabled);
}

void TForm1::Button12Click() {
    if (SequenceRunning()) return;
    LogLine(QStringLiteral("Initializing HP Controller..."));
    const QString controllerName = ui_->Edit17->text();
    const std::string interfaceName = controllerName.toStdString();
    if (!session_.measuring.Sicl)
        session_.measuring.Sicl = std::make_shared<TSicl>(interfaceName, hp4294::kDefaultTimeoutMs);
    else
        session_.measuring.Sicl->InterfaceName = interfaceName; // a corrected name takes effect
    if (!session_.measuring.Sicl) {
        LogLine(QStringLiteral("Error: HPIB Controller not found!"));
        SetMeasuringButtonsEnabled(false);
        return;
    }
    LogLine(QStringLiteral("HPIB Controller initialized - ") + controllerName);
    TSicl& sicl = *session_.measuring.Sicl;
    const std::int32_t address = ui_->SpinEdit2->value();
    const std::int32_t previousId = session_.measuring.DeviceId;
    acquisition::Connection connection;
    const bool completed = RunSequence(
        [&](acquisition::Run& run) { acquisition::Connect(run, sicl, address, previousId, connection); }, {});
    session_.measuring.DeviceId = connection.Id; // also when stopped, so that it is closed at the end
    if (!completed || !connection.Found) {
        SetMeasuringButtonsEnabled(false);
        return;
    }
    session_.measuring.DeviceStartKHz = connection.DeviceStartKHz;
    session_.measuring.DeviceStopKHz = connection.DeviceStopKHz;
    session_.measuring.SpanStart = session_.measuring.DeviceStartKHz;
    session_.measuring.SpanStop = session_.measuring.DeviceStopKHz;
    session_.measuring.ZoomStack[0] =
        ZoomEntry{session_.measuring.DeviceStopKHz, session_.measuring.DeviceStartKHz};
    session_.measuring.ZoomLevel = 0;
    SetMeasuringButtonsEnabled(true);
    Button11Click();
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
}

acquisition::Display TForm1::MeasuringDisplay() const {
    acquisition::Display d;
    // the parameter list's choice, which the new traces are shown in
    d.ParamIndex = ui_->ComboBox1->currentIndex() + 1;
    d.LogA = session_.measuring.LogTraceA;
    d.LogB = session_.measuring.LogTraceB;
    d.SpanStart = std::min(session_.measuring.SpanStart, session_.measuring.SpanStop);
    d.SpanStop = std::max(session_.measuring.SpanStart, session_.measuring.SpanStop);
    const ZoomEntry& shown =
        session_.measuring
            .ZoomStack[std::clamp(session_.measuring.ZoomLevel, 0, MeasuringState::kMaxZoomLevel)];
    d.ShownStart = shown.Start;
    d.ShownStop = shown.Stop;
    return d;
}

// A stopped spectrum changes nothing: the chart and the results keep what
// they showed before.
void TForm1::Button6Click() {
    if (SequenceRunning()) return;
    TFastGraph& g = *ui_->fastgraph1;
    BackupSpectrumOnScreen();
    // a stop, in the spot step or in the sweeps, leaves the results as they
    // were: the labels, the values behind them and their verdicts
    const std::function<void()> restoreResults = ResultsRestorer();
    ClearResults(kAllResults);
    if (!RunSpotMeasurement()) {
        restoreResults();
        return;
    }

    const auto dropMessage = qScopeGuard([&] {
        // an error ending the action must not leave the progress text standing
        if (!session_.graph.GraphMessage.isEmpty()) {
            session_.graph.GraphMessage.clear();
            g.Invalidate();
        }
    });
    const double start = session_.measuring.DeviceStartKHz;
    const double stop = session_.measuring.DeviceStopKHz;
    const acquisition::Display display = MeasuringDisplay();
    std::vector<acquisition::Sweep> sweeps;
    const bool completed = RunSequence(
        [&](acquisition::Run& run) { sweeps = acquisition::NewSpectrum(run, start, stop, display); },
        hp4294::DeviceOf(session_.measuring), acquisition::kNewSpectrumProgress);
    if (!completed) {
        restoreResults();
        return;
    }
    // The canvas needs no preparation: the after-paint handler draws the
    // progress text on a white background of its own.
    g.ClearAll();
    for (const acquisition::Sweep& sweep : sweeps)
        AddSweepToRawSeries(g, sweep);
    AddSpotPoint();
    g.SortSeries(3);
    g.SortSeries(4);
    ShowParameter();
    session_.graph.ResonanceMarked = false;
    session_.graph.GraphMessage.clear();
    ShowRestoredDisplay();
    ClearResults(kResultKMode | kResultFMin | kResultFMax | kResultKEff | kResultQMech);
}

void TForm1::Button7Click() {
    ReadMorePoints();
}

bool TForm1::ReadMorePoints() {
    if (SequenceRunning()) return false;
    TFastGraph& g = *ui_->fastgraph1;
    const auto dropMessage = qScopeGuard([&] {
        if (!session_.graph.GraphMessage.isEmpty()) {
            session_.graph.GraphMessage.clear();
            g.Invalidate();
        }
    });
    const acquisition::Display display = MeasuringDisplay();
    std::vector<acquisition::Sweep> sweeps;
    const bool completed =
        RunSequence([&](acquisition::Run& run) { sweeps = acquisition::MorePoints(run, display); },
                    hp4294::DeviceOf(session_.measuring), acquisition::kMorePointsProgress);
    if (!completed) return false;
    for (const acquisition::Sweep& sweep : sweeps)
        AddSweepToRawSeries(g, sweep);
    g.SortSeries(3);
    g.SortSeries(4);
    ShowParameter();
    session_.graph.GraphMessage.clear();
    ShowRestoredDisplay();
    return true;
}

void TForm1::CloseAnalyzer() {
    if (!session_.measuring.Sicl) return;
    session_.measuring.Sicl->CloseDevice(session_.measuring.DeviceId);
    session_.measuring.DeviceId = 0;
}
