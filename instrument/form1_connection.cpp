// "Connect...", "Read New Spectrum" and "Read More Points": the analyzer is
// opened, preset and compensated, and its sweeps fill the raw series 3 (|Z| in
// Ohm) and 4 (theta in degrees) of the measurement chart.
#include "app/busycursor.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "instrument/hp4294.h"
#include "instrument/measuring.h"
#include "instrument/siclobject.h"
#include "ui_form1.h"

#include <QScopeGuard>

namespace {

constexpr std::uint16_t kSettleAfterOpenMs = 1000;

} // namespace

void TForm1::LogLine(const QString& line) {
    ui_->Memo2->appendPlainText(line);
}

void TForm1::SetMeasuringButtonsEnabled(bool enabled) {
    for (QPushButton* b :
         {ui_->Button6, ui_->Button7, ui_->Button8, ui_->Button11, ui_->Button13, ui_->Button17})
        b->setEnabled(enabled);
}

void TForm1::Button12Click() {
    LogLine(QStringLiteral("Initializing HP Controller..."));
    session_.ControllerName = ui_->Edit17->text();
    session_.DeviceAddress = ui_->SpinEdit2->value();
    const std::string interfaceName = session_.ControllerName.toStdString();
    if (!session_.Sicl)
        session_.Sicl = std::make_shared<TSicl>(interfaceName, hp4294::kDefaultTimeoutMs);
    else
        session_.Sicl->InterfaceName = interfaceName; // a corrected name takes effect
    if (!session_.Sicl) {
        LogLine(QStringLiteral("Error: HPIB Controller not found!"));
        SetMeasuringButtonsEnabled(false);
        return;
    }
    LogLine(QStringLiteral("HPIB Controller initialized - ") + session_.ControllerName);
    {
        BusyCursor busy;
        // a new connection replaces the previous one instead of leaving it open
        if (session_.DeviceId != 0) session_.Sicl->CloseDevice(session_.DeviceId);
        session_.Sicl->OpenDevice(session_.DeviceAddress, session_.DeviceId);
        WaitMs(kSettleAfterOpenMs);
    }
    if (session_.DeviceId == 0) {
        LogLine(QStringLiteral("Error: Agilent 4294A not found!"));
        SetMeasuringButtonsEnabled(false);
        return;
    }
    LogLine(QStringLiteral("Initializing Agilent 4294A..."));
    {
        BusyCursor busy;
        SendCommand(session_, "PRES");
        WaitComplete(session_, hp4294::kSweepTimeoutMs);
    }
    LogLine(QStringLiteral("Agilent 4294A initialized - Adress: ") +
            QString::fromStdString(FormatInt(session_.DeviceAddress)));
    // the analyzer answers in Hz
    QueryReal(session_, "STAR", session_.DeviceStartKHz);
    QueryReal(session_, "STOP", session_.DeviceStopKHz);
    session_.DeviceStartKHz /= 1000;
    session_.DeviceStopKHz /= 1000;
    session_.SpanStart = session_.DeviceStartKHz;
    session_.SpanStop = session_.DeviceStopKHz;
    session_.ZoomStack[0] = ZoomEntry{session_.DeviceStopKHz, session_.DeviceStartKHz};
    session_.ZoomLevel = 0;
    SetMeasuringButtonsEnabled(true);
    Button11Click();
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
}

bool TForm1::SweepIntoRawSeries(const char* command, double startKHz, double stopKHz) {
    SendCommand(session_, command);
    WaitComplete(session_, hp4294::kSweepTimeoutMs);
    // A trace that did not arrive whole is not plotted: the values missing
    // from it would read as 0 Ohm and 0 degrees, which were never measured.
    const bool complete =
        ReadTrace(session_, "B", session_.TraceB) && ReadTrace(session_, "A", session_.TraceA);
    if (!complete) {
        LogLine(QStringLiteral("Error: Incomplete trace from Agilent 4294A - no points added!"));
        return false;
    }
    TFastGraph& g = *ui_->fastgraph1;
    for (int i = 0; i < measuring::kSweepPoints; ++i) {
        const double x = measuring::SweepPointKHz(startKHz, stopKHz, i);
        g.AddPoint(3, x, session_.TraceA[i]);
        g.AddPoint(4, x, session_.TraceB[i]);
    }
    return true;
}

void TForm1::Button6Click() {
    TFastGraph& g = *ui_->fastgraph1;
    BackupSpectrumOnScreen();
    for (QLabel* result : {ui_->Label24, ui_->Label25, ui_->Label26, ui_->Label27, ui_->Label28, ui_->Label29,
                           ui_->Label30, ui_->Label31})
        result->setText(QStringLiteral("---"));
    RunSpotMeasurement();

    BusyCursor busy;
    const auto dropMessage = qScopeGuard([&] {
        // an error ending the action must not leave the progress text standing
        if (!session_.GraphMessage.isEmpty()) {
            session_.GraphMessage.clear();
            g.Invalidate();
        }
    });
    g.ClearAll();
    // The canvas needs no preparation: the after-paint handler draws the
    // progress text on a white background of its own.
    ShowGraphMessageNow(QStringLiteral("Loading Overview..."));
    // Two segments split at 5 MHz; after a segment that did not arrive the
    // analyzer is not kept waiting for another.
    const double border = measuring::kSegmentBorderKHz;
    SetSweepRange(session_, session_.DeviceStartKHz, border);
    if (SweepIntoRawSeries("MEAS IMPH;SING", session_.DeviceStartKHz, border)) {
        SetSweepRange(session_, border, session_.DeviceStopKHz);
        SweepIntoRawSeries("SING", border, session_.DeviceStopKHz);
    }
    AddSpotPoint();
    g.SortSeries(3);
    g.SortSeries(4);
    ComboBox1Change();
    session_.ResonanceMarked = false;
    session_.GraphMessage.clear();
    ruecksetzen();
    for (QLabel* result : {ui_->Label26, ui_->Label28, ui_->Label29, ui_->Label30, ui_->Label31})
        result->setText(QStringLiteral("---"));
}

void TForm1::Button7Click() {
    TFastGraph& g = *ui_->fastgraph1;
    BusyCursor busy;
    const auto dropMessage = qScopeGuard([&] {
        if (!session_.GraphMessage.isEmpty()) {
            session_.GraphMessage.clear();
            g.Invalidate();
        }
    });
    ShowGraphMessageNow(QStringLiteral("Reading more Points..."));
    // the analyzer sweeps the span that zoom set last, the one shown
    SweepIntoRawSeries("MEAS IMPH;SING", session_.SpanStart, session_.SpanStop);
    g.SortSeries(3);
    g.SortSeries(4);
    ComboBox1Change();
    session_.GraphMessage.clear();
    ruecksetzen();
}

void TForm1::CloseAnalyzer() {
    if (!session_.Sicl) return;
    session_.Sicl->CloseDevice(session_.DeviceId);
    session_.DeviceId = 0;
}
