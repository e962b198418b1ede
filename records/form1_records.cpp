// The records area in the window: its controller built over the protocol
// page, the File menu's Open... and Save... and the fields a data table
// holds; the controls joined to the handlers, and the handlers forwarded to
// the controller.
#include "app/form1.h"
#include "app/guard.h"
#include "app/session.h"
#include "base/misc.h"
#include "chart/fastgraph.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/samplepage.h"
#include "instrument/measuringcontroller.h"
#include "quality/qualitycontroller.h"
#include "records/recordscontroller.h"
#include "results/resultscontroller.h"
#include "ui_form1.h"

// Collects the widgets and callbacks the controller works with, builds it, and only then connects
// the menu and buttons, since their handlers go through records_.
void TForm1::ConnectRecordsControls() {
    RecordsControls c;
    c.Protocol = ui_->Memo1;
    c.Chart = ui_->fastgraph1;
    c.Pages = ui_->PageControl1;
    c.MeasurementPage = ui_->TabSheet3;
    c.Operator = ui_->Edit8;
    c.Material = ui_->Edit3;
    c.SampleName = ui_->Edit4;
    c.Notes = ui_->Edit6;
    c.Shape = ui_->ComboBox3;
    c.DistanceMM = ui_->Edit9;
    c.AreaMM2 = ui_->Edit11;
    c.SpotKHz = ui_->Edit7;
    c.Capacity = ui_->Label24;
    c.LossTangent = ui_->Label25;
    c.Permittivity = ui_->Label27;
    c.FMin = ui_->Label28;
    c.FMax = ui_->Label29;
    c.KEff = ui_->Label30;
    c.ModeCaption = ui_->Label21;
    c.KMode = ui_->Label26;
    c.QMech = ui_->Label31;
    c.TableRows = ui_->RadioGroup2;
    // The hooks let the controller reach the other areas without knowing the window. Each captures
    // only this and looks up evaluation_, quality_, measuring_ or results_ when it is called, so
    // those must exist by the first call, not yet here. They also must not outlive the window.
    RecordsHooks hooks;
    hooks.ShowTable = [this](const DataTableHeader& h, bool restoreSample) {
        evaluation_->ShowTable(h, restoreSample);
    };
    hooks.ShowTableResonance = [this](std::optional<double> fMinKHz, std::optional<double> fMaxKHz) {
        evaluation_->ShowTableResonance(fMinKHz, fMaxKHz);
    };
    hooks.ForgetResonance = [this] { evaluation_->ForgetResonance(); };
    hooks.ApplyGeometry = [this] { evaluation_->Sample().ApplyGeometryFields(); };
    hooks.EvaluateLoadedSpot = [this](bool withPermittivity) {
        evaluation_->EvaluateLoadedSpot(withPermittivity);
    };
    hooks.ClearResults = [this](unsigned items) { evaluation_->ClearResults(items); };
    hooks.CheckTolerances = [this] { quality_->Check(); };
    hooks.ShowOpenedRange = [this](bool dataTable) { measuring_->ShowOpenedRange(dataTable); };
    hooks.LogLine = [this](const QString& line) { measuring_->LogLine(line); };
    hooks.TypeInForce = [this] { return quality_->TypeInForce(); };
    // Values, Fit and TypeInForce are asked at the moment of use, so the controller gets the state
    // of that moment and not a copy from start-up.
    hooks.Values = [this] { return evaluation_->ShownValues(); };
    hooks.Fit = [this] { return evaluation_->ShownFit(); };
    hooks.StoreRecord = [this](const ResultRecord& r) { results_->Store(r); };
    // The hooks are moved into the controller; the local object must not be used after this line.
    records_ = std::make_unique<RecordsController>(session_.records, session_.measuring, session_.shown,
                                                   dialogs_, OpenDialog1, SaveDialog1, c, std::move(hooks));

    // Wraps a void member function so that it runs through Guarded with the window's dialogs. The
    // inner lambda copies the handler pointer, because it runs long after this function has
    // returned.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    connect(ui_->Oeffnen1, &QAction::triggered, this, guarded(&TForm1::OpenMeasurement));
    connect(ui_->Speichern1, &QAction::triggered, this, guarded(&TForm1::SaveMeasurement));
    connect(ui_->Button1, &QAbstractButton::clicked, this, guarded(&TForm1::AddHeader));
    connect(ui_->Button2, &QAbstractButton::clicked, this, guarded(&TForm1::AddMeasuredData));
    // SaveProtocol returns bool, so it cannot go through guarded; the button has no use for the
    // result.
    connect(ui_->Button4, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { SaveProtocol(); }); });
    connect(ui_->Button5, &QAbstractButton::clicked, this, guarded(&TForm1::LoadProtocol));
    connect(ui_->Button3, &QAbstractButton::clicked, this, guarded(&TForm1::DeleteProtocol));
    // Qt sends textChanged for changes made by code as well as for typing, so code that fills the
    // memo must block its signals if the change is not to count as typed.
    connect(ui_->Memo1, &QPlainTextEdit::textChanged, this, [this] { records_->ProtocolTyped(); });
}

// This and the handlers below only pass the call on. They need records_, so none may be called
// before ConnectRecordsControls has run.
void TForm1::savetotext(const QString& fileName) {
    records_->WriteDataTable(fileName);
}
void TForm1::LoadDataTable(const QString& fileName) {
    records_->LoadDataTable(fileName);
}
void TForm1::OpenMeasurement() {
    records_->OpenMeasurement();
}
void TForm1::SaveMeasurement() {
    records_->SaveMeasurement();
}
void TForm1::AddHeader() {
    records_->AddHeader();
}
void TForm1::AddMeasuredData() {
    records_->AddMeasuredData();
}
// The result is passed on for callers that must know whether the protocol was saved.
bool TForm1::SaveProtocol() {
    return records_->SaveProtocol();
}
void TForm1::LoadProtocol() {
    records_->LoadProtocol();
}
void TForm1::DeleteProtocol() {
    records_->DeleteProtocol();
}
