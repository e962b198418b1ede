// The evaluation area in the window: its controller built over the result
// labels, the evaluation controls of the "Measurement" page and the geometry
// and name fields of the "Sample" page, with what the other areas do for it;
// the controls joined to the handlers, each run inside the handler guard; and
// the handlers forwarded to the controller.
#include "app/form1.h"
#include "app/guard.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/evaluationcontroller.h"
#include "instrument/acquisition.h"
#include "instrument/measuringcontroller.h"
#include "quality/qualitycontroller.h"
#include "records/recordscontroller.h"
#include "ui_form1.h"

// Must run once, before any method below is used, since they dereference evaluation_ without a
// check. The controller is built first and the signals are joined after it, so no click can meet
// an empty pointer. A second run would add a second connection to each button, and one click would
// then run its handler twice.
void TForm1::ConnectEvaluationControls() {
    // The hooks capture this and look up quality_, measuring_ and records_ when called, not when
    // stored. Those controllers must exist before the first hook runs, but need not exist yet at
    // this point.
    EvaluationHooks hooks;
    hooks.CheckTolerances = [this] { quality_->Check(); };
    hooks.ShowVerdicts = [this] { quality_->ShowVerdicts(); };
    hooks.Log = [this](const QString& line) { measuring_->LogLine(line); };
    hooks.ShowsAbsZTheta = [this] { return measuring_->ShowsAbsZTheta(); };
    hooks.ShowAbsZTheta = [this] { measuring_->ShowAbsZTheta(); };
    hooks.ZoomIn = [this](double startKHz, double stopKHz) { measuring_->ZoomIn(startKHz, stopKHz); };
    hooks.ZoomOut = [this] { return measuring_->ZoomOut(); };
    hooks.RestoreDisplay = [this] { measuring_->RestoreAnalyzerDisplay(); };
    hooks.MorePointsReadable = [this] { return measuring_->MorePointsReadable(); };
    hooks.ReadMorePoints = [this] { return measuring_->ReadMorePoints(); };
    hooks.DrawOverChart = [this] { measuring_->AfterPaint(*ui_->fastgraph1); };
    hooks.SequenceRunning = [this] { return measuring_->SequenceRunning(); };
    // The device is worked out at each call, so a sequence started later goes by what
    // session_.measuring holds then, not by its state at start-up.
    hooks.RunSequence = [this](const std::function<void(acquisition::Run&)>& sequence,
                               const QString& progress) {
        return measuring_->RunSequence(sequence, hp4294::DeviceOf(session_.measuring), progress);
    };
    hooks.MeasuringDisplay = [this] { return measuring_->Display(); };
    // Start comes first and stop second, in kHz. The pair is a copy, so a caller that keeps it
    // does not see later changes of the analyzer range.
    hooks.AnalyzerRange = [this] {
        return std::pair{session_.measuring.DeviceStartKHz, session_.measuring.DeviceStopKHz};
    };
    hooks.ShowRestoredDisplay = [this] { measuring_->ShowRestoredDisplay(); };
    hooks.ProtocolHeaderDue = [this] { records_->HeadingDue(); };

    // The controls are matched by position, and swapped labels would still compile. The sample
    // fields go in as distance, area, first and second dimension, which is why Edit11 stands
    // before Edit10. The hooks are moved away here, so a new one has to be set above this
    // statement.
    evaluation_ = std::make_unique<EvaluationController>(
        session_.results, session_.geometry, session_.graph, session_.shown, dialogs_,
        EvaluationControls{ui_->fastgraph1, this, ui_->Label24, ui_->Label25, ui_->Label26, ui_->Label27,
                           ui_->Label28, ui_->Label29, ui_->Label30, ui_->Label31, ui_->Label21,
                           ui_->ComboBox4, ui_->Edit7},
        SamplePageControls{ui_->Edit9, ui_->Edit11, ui_->Edit10, ui_->Edit5, ui_->Label11, ui_->Label13,
                           ui_->ComboBox3, ui_->Edit4, ui_->fastgraph1, ui_->PageControl1, ui_->TabSheet3},
        std::move(hooks));

    // Turns a handler into a slot without arguments, so Qt drops the checked state or index that
    // the signal carries. The guard sits inside the slot because an exception must not travel on
    // into Qt's event loop.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    connect(ui_->Button10, &QAbstractButton::clicked, this, guarded(&TForm1::Button10Click));
    connect(ui_->Button9, &QAbstractButton::clicked, this, guarded(&TForm1::Button9Click));
    connect(ui_->buttonFitCircuit, &QAbstractButton::clicked, this, guarded(&TForm1::FitCircuitClick));
    // the user's choice only; the start-up selection does not run it
    connect(ui_->ComboBox4, &QComboBox::activated, this, guarded(&TForm1::ComboBox4Change));
    connect(ui_->ComboBox3, &QComboBox::activated, this, guarded(&TForm1::ComboBox3Change));
    connect(ui_->Button8, &QAbstractButton::clicked, this, guarded(&TForm1::Button8Click));
    connect(ui_->Button18, &QAbstractButton::clicked, this, guarded(&TForm1::Button18Click));

    const struct {
        QWidget* field;
        void (TForm1::*handler)();
    } exits[] = {
        {ui_->Edit4, &TForm1::Edit4Exit},   {ui_->Edit5, &TForm1::Edit5Exit},
        {ui_->Edit7, &TForm1::Edit7Exit},   {ui_->Edit9, &TForm1::Edit9Exit},
        {ui_->Edit10, &TForm1::Edit10Exit}, {ui_->Edit11, &TForm1::Edit11Exit},
    };
    // The handler pointer is copied into the lambda, because e refers to the local table, which is
    // gone once this function returns.
    for (const auto& e : exits)
        SetExitHandler(e.field, [this, handler = e.handler] { (this->*handler)(); });

    TFastGraph& g = *ui_->fastgraph1;
    // The chart's mouse events are assigned, not connected: a later assignment to the same member
    // replaces this handler instead of adding one.
    g.OnMouseDown = [this](TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                           int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseDown(sender, button, shift, X, Y); });
    };
    // A move carries no button, so whether a drag is under way has to be known from the press and
    // release events.
    g.OnMouseMove = [this](TFastGraph* sender, Qt::KeyboardModifiers shift, int X, int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseMove(sender, shift, X, Y); });
    };
    g.OnMouseUp = [this](TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                         int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseUp(sender, button, shift, X, Y); });
    };
}

// Result labels
void TForm1::ShowResults(const Results& r, unsigned items, const QStringList& written) {
    evaluation_->ShowResults(r, items, written);
}
// The items are bits and can be combined in one call, as in kResultFMin | kResultFMax.
void TForm1::ClearResults(unsigned items) {
    evaluation_->ClearResults(items);
}
std::function<void()> TForm1::ResultsRestorer() {
    return evaluation_->ResultsRestorer();
}

// Resonance and coupling
int TForm1::getminmax() {
    // The caller gets a single int, not the two frequencies found.
    return evaluation_->SearchResonance();
}
void TForm1::koppelfaktor(double fA, double fB) {
    evaluation_->ShowCoupling(fA, fB);
}
void TForm1::Button10Click() {
    evaluation_->EvaluateCouplingFactor();
}
void TForm1::ComboBox4Change() {
    evaluation_->ModeChanged();
}
void TForm1::FitCircuitClick() {
    evaluation_->OpenFitWindow();
}

// Spot values
void TForm1::EvaluateSpot(bool withPermittivity) {
    evaluation_->EvaluateSpot(withPermittivity);
}
void TForm1::EvaluateLoadedSpot(bool withPermittivity) {
    evaluation_->EvaluateLoadedSpot(withPermittivity);
}
void TForm1::Edit7Exit() {
    evaluation_->ApplySpotFrequency();
}
void TForm1::Button8Click() {
    evaluation_->MeasureSpot();
}

// The mouse on the measurement chart (only fastgraph1 sends these)
void TForm1::FastGraph1MouseDown(TFastGraph*, Qt::MouseButton button, Qt::KeyboardModifiers, int X, int) {
    // Only the button and the column go on; the row and the modifier keys have no effect on a
    // press.
    evaluation_->MousePressed(button, X);
}
void TForm1::FastGraph1MouseMove(TFastGraph*, Qt::KeyboardModifiers, int X, int) {
    evaluation_->MouseMoved(X);
}
void TForm1::FastGraph1MouseUp(TFastGraph*, Qt::MouseButton button, Qt::KeyboardModifiers, int X, int) {
    evaluation_->MouseReleased(button, X);
}
void TForm1::Button9Click() {
    evaluation_->StartManualPick();
}

// The "Sample" page
void TForm1::Edit9Exit() {
    evaluation_->Sample().ApplyElectrodeDistance();
}
void TForm1::Edit11Exit() {
    evaluation_->Sample().ApplyElectrodeArea();
}
// Edit10 holds the first dimension and Edit5 the second, against the order of their numbers.
void TForm1::Edit10Exit() {
    evaluation_->Sample().ApplyFirstDimension();
}
void TForm1::Edit5Exit() {
    evaluation_->Sample().ApplySecondDimension();
}
// Qt emits activated for a choice by the user only, so code that sets the index of ComboBox3 has
// to call this itself if the shape change is to take effect.
void TForm1::ComboBox3Change() {
    evaluation_->Sample().ShapeChanged();
}
void TForm1::Edit4Exit() {
    evaluation_->Sample().ApplySampleName();
}
void TForm1::Button18Click() {
    evaluation_->Sample().ShowMeasurementPage();
}
