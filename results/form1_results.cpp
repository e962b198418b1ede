// The results database in the window: the "Results Database" group added to
// the Options page below the existing groups (results/resultswidgets.h), and
// its controller.
#include "app/form1.h"
#include "instrument/measuringcontroller.h"
#include "results/resultscontroller.h"
#include "results/resultswidgets.h"
#include "ui_form1.h"

#include <QLineEdit>

void TForm1::ConnectResultsControls() {
    // below the existing groups of the left column, before its stretch
    const ResultsControls controls =
        AddResultsDatabaseGroup(ui_->panelOptionsLeft, ui_->panelOptionsLeftLayout,
                                ui_->panelOptionsLeftLayout->indexOf(ui_->RadioGroup2) + 1);
    ResultsHooks hooks;
    hooks.LogLine = [this](const QString& line) { measuring_->LogLine(line); };
    results_ = std::make_unique<ResultsController>(dialogs_, controls, std::move(hooks));
    results_->LoadLocation();
    results_->StartDelivery(); // records left waiting by an earlier run
    connect(controls.Location, &QLineEdit::editingFinished, this, [this] { results_->LocationEdited(); });
}

void TForm1::WaitForResultsDb() {
    results_->WaitIdle();
}

void TForm1::SetResultsDeliveryInterval(std::chrono::milliseconds interval) {
    results_->SetDeliveryInterval(interval);
}
