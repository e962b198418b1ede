// The measuring area in the window: its controller built over the controls
// of the "Options" and "Measurement" pages, the controls joined to the
// handlers (each run inside the handler guard), and the handlers forwarded to
// the controller.
#include "app/form1.h"
#include "app/guard.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/evaluationcontroller.h"
#include "instrument/acquisition.h"
#include "instrument/measuringcontroller.h"
#include "records/recordscontroller.h"
#include "ui_form1.h"

// Call this once, before anything can reach a forwarder below: they use measuring_ without
// checking it. A second call would add a second connection to each button, and one click would
// then run its handler twice. The hooks capture only this and look up records_ and evaluation_
// when they are called, so those two must exist by the first call, not yet here.
void TForm1::ConnectMeasuringControls() {
    MeasuringHooks hooks;
    hooks.BackupSpectrum = [this] { records_->BackupChartOnScreen(); };
    hooks.KeepResults = [this] { return evaluation_->ResultsRestorer(); };
    hooks.ClearResults = [this](unsigned items) { evaluation_->ClearResults(items); };
    hooks.MeasureSpot = [this] { return evaluation_->RunSpotMeasurement(); };
    hooks.NewSpectrumSpot = [this] { return evaluation_->NewSpectrumSpot(); };
    hooks.Sample = [this] { return records_->TypedSample(); };
    hooks.DrawResonanceMarkers = [this](TFastGraph& graph) { evaluation_->DrawResonanceMarkers(graph); };
    hooks.EnableSpotMeasurement = [this](bool enabled) { ui_->Button8->setEnabled(enabled); };
    hooks.ShowMeasurementPage = [this] { ui_->PageControl1->setCurrentWidget(ui_->TabSheet2); };
    // Evaluated at each call, so the controller gets SaveDialog1 as it stands at that moment.
    hooks.SaveDialog = [this] { return SaveDialog1; };
    // The controls are matched to the members of MeasuringControls by position alone. Two controls
    // of the same type swapped here would still compile, and the controller would then work on the
    // wrong field.
    measuring_ = std::make_unique<MeasuringController>(
        *this, session_.measuring, session_.graph, session_.geometry, session_.shown, dialogs_,
        MeasuringControls{ui_->fastgraph1, ui_->Edit17,    ui_->SpinEdit2, ui_->Memo2,  ui_->Button6,
                          ui_->Button7,    ui_->ComboBox1, ui_->Edit1,     ui_->Edit2,  ui_->CheckBox1,
                          ui_->CheckBox2,  ui_->Shape1,    ui_->Shape2,    ui_->Edit13, ui_->Edit16,
                          ui_->CheckBox5,  ui_->Edit12,    ui_->Edit14,    ui_->Edit15, ui_->Button17,
                          ui_->Button13,   ui_->Button11},
        std::move(hooks));

    // The slot copies the handler pointer because the parameter is gone by the time of a click.
    // With this as the context object, Qt drops the connection when the window is destroyed.
    const auto onClick = [this](QAbstractButton* control, void (TForm1::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); });
    };
    // connection and acquisition
    onClick(ui_->Button12, &TForm1::Button12Click);
    onClick(ui_->Button6, &TForm1::Button6Click);
    onClick(ui_->Button7, &TForm1::Button7Click);
    // parameter, span, visual options
    onClick(ui_->CheckBox1, &TForm1::CheckBox1Click);
    onClick(ui_->CheckBox2, &TForm1::CheckBox2Click);
    onClick(ui_->Button15, &TForm1::Button15Click);
    onClick(ui_->Button16, &TForm1::Button16Click);
    onClick(ui_->CheckBox5, &TForm1::CheckBox5Click);
    // the user's choice only; the program's own selections do not run it
    connect(ui_->ComboBox1, &QComboBox::activated, this,
            [this] { Guarded(dialogs_, [&] { ComboBox1Change(); }); });
    // analyzer settings
    onClick(ui_->Button17, &TForm1::Button17Click);
    onClick(ui_->Button13, &TForm1::Button13Click);
    onClick(ui_->Button11, &TForm1::Button11Click);

    const struct {
        QWidget* field;
        void (TForm1::*handler)();
    } exits[] = {
        {ui_->Edit1, &TForm1::Edit1Exit},   {ui_->Edit2, &TForm1::Edit2Exit},
        {ui_->Edit12, &TForm1::Edit12Exit}, {ui_->Edit13, &TForm1::Edit13Exit},
        {ui_->Edit14, &TForm1::Edit14Exit}, {ui_->Edit15, &TForm1::Edit15Exit},
        {ui_->Edit16, &TForm1::Edit16Exit},
    };
    // The handler is copied out of the table, since exits and e end with this function while the
    // exit handlers live on.
    for (const auto& e : exits)
        SetExitHandler(e.field, [this, handler = e.handler] { (this->*handler)(); });

    // A plain callback, not a Qt connection: it is not dropped when the window goes, so the chart
    // must not paint after that.
    ui_->fastgraph1->OnAfterPaint = [this](TFastGraph* sender) { fastgraph1AfterPaint(sender); };
}

void TForm1::Button12Click() {
    measuring_->Connect();
}
void TForm1::Button6Click() {
    measuring_->ReadNewSpectrum();
}
void TForm1::Button7Click() {
    measuring_->ReadMorePoints();
}
// The same action as Button7Click, which drops the result; this one hands it to callers in the
// program.
bool TForm1::ReadMorePoints() {
    return measuring_->ReadMorePoints();
}
void TForm1::SaveTranscriptClick() {
    measuring_->SaveTranscript();
}
// SequenceHost::Log brings the worker's lines here on the window's thread, and the worker waits
// until the call returns.
void TForm1::LogLine(const QString& line) {
    measuring_->LogLine(line);
}
void TForm1::ComboBox1Change() {
    measuring_->ParameterChosen();
}
void TForm1::zoom(double a, double b) {
    measuring_->Zoom(a, b);
}
void TForm1::ruecksetzen() {
    measuring_->RestoreAnalyzerDisplay();
}
// The options come in pairs: CheckBox1, Button15 and Edit13 act on trace A, CheckBox2, Button16
// and Edit16 on trace B.
void TForm1::CheckBox1Click() {
    measuring_->LogAChanged();
}
void TForm1::CheckBox2Click() {
    measuring_->LogBChanged();
}
void TForm1::Edit1Exit() {
    measuring_->StartLeft();
}
void TForm1::Edit2Exit() {
    measuring_->StopLeft();
}
void TForm1::Button15Click() {
    measuring_->ChooseColorA();
}
void TForm1::Button16Click() {
    measuring_->ChooseColorB();
}
void TForm1::Edit13Exit() {
    measuring_->WidthALeft();
}
void TForm1::Edit16Exit() {
    measuring_->WidthBLeft();
}
void TForm1::CheckBox5Click() {
    measuring_->ShowPointsChanged();
}
void TForm1::Edit12Exit() {
    measuring_->AveragingLeft();
}
void TForm1::Edit14Exit() {
    measuring_->OscLevelLeft();
}
void TForm1::Edit15Exit() {
    measuring_->BiasLeft();
}
void TForm1::Button17Click() {
    measuring_->ApplySettings();
}
void TForm1::Button13Click() {
    measuring_->Preset();
}
void TForm1::Button11Click() {
    measuring_->CalibrateSampleHolder();
}
void TForm1::fastgraph1AfterPaint(TFastGraph* sender) {
    measuring_->AfterPaint(*sender);
}
// DrawGraphMessage asks this during a paint that has text to show, to decide whether the Stop
// button must move beside it.
bool TForm1::SequenceRunning() const {
    return measuring_->SequenceRunning();
}
// SequenceGate calls this for its Stop button and for Escape, from inside the local event loop of
// RunSequence.
void TForm1::StopSequence() {
    measuring_->StopSequence();
}
