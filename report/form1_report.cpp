// "Print..." in the "File" menu and the hidden "Print Protocol": the report
// area's controller built over the controls it reads, and its handlers
// forwarded to it.
#include "app/form1.h"
#include "app/guard.h"
#include "report/reportcontroller.h"
#include "ui_form1.h"

// Copies raw widget pointers out of ui_, so it can run only once ui_ has created its widgets. A
// second call would replace report_ and connect both signals again, so one click would print
// twice.
void TForm1::ConnectReportControls() {
    ReportControls c;
    c.ReportShape = ui_->ComboBox5;
    c.Shape = ui_->ComboBox3;
    c.Material = ui_->Edit3;
    c.SampleName = ui_->Edit4;
    c.Notes = ui_->Edit6;
    c.Operator = ui_->Edit8;
    c.DistanceMM = ui_->Edit9;
    c.AreaMM2 = ui_->Edit11;
    c.Averaging = ui_->Edit12;
    c.VoltageV = ui_->Edit14;
    c.BiasV = ui_->Edit15;
    c.SpotKHz = ui_->Edit7;
    c.Capacity = ui_->Label24;
    c.LossTangent = ui_->Label25;
    c.Permittivity = ui_->Label27;
    c.FMin = ui_->Label28;
    c.FMax = ui_->Label29;
    c.QMech = ui_->Label31;
    c.KEff = ui_->Label30;
    c.ModeCaption = ui_->Label21;
    c.KMode = ui_->Label26;
    c.VerdictCapacity = ui_->Label39;
    c.VerdictLossTangent = ui_->Label40;
    c.VerdictKEff = ui_->Label35;
    c.Protocol = ui_->Memo1;
    c.Chart = ui_->fastgraph1;
    // The controller keeps its own copy of c, so the local struct may go out of scope; the widgets
    // and dialogs_ must live as long as report_ uses them.
    report_ = std::make_unique<ReportController>(dialogs_, c);
    // Connected after report_ is set because both handlers dereference it without a check.
    connect(ui_->Drucken1, &QAction::triggered, this, [this] { Guarded(dialogs_, [&] { PrintReport(); }); });
    connect(ui_->Button14, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { PrintProtocol(); }); });
}

void TForm1::PrintReport() {
    report_->PrintReport();
}

void TForm1::PrintProtocol() {
    report_->PrintProtocol();
}
