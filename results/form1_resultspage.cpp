// The "Results" page, added by code after the existing pages
// (results/resultswidgets.h): its controller with the hooks through which the
// page reaches the other areas, and its controls joined to it.
#include "app/form1.h"
#include "comparison/comparisoncontroller.h"
#include "quality/qualitycontroller.h"
#include "records/recordscontroller.h"
#include "results/resultscharts.h"
#include "results/resultscontroller.h"
#include "results/resultspage.h"
#include "results/resultswidgets.h"
#include "ui_form1.h"

void TForm1::ConnectResultsPage() {
    const ResultsPageWidgets widgets = AddResultsPage(ui_->PageControl1, dialogs_);
    ResultsPageHooks hooks;
    hooks.Location = [this] { return results_->Location(); };
    hooks.CatalogueType = [this](const QString& name) { return quality_->CatalogueType(name); };
    hooks.OpenRecord = [this](const QByteArray& spectrum, const DataTableHeader& sample) {
        records_->OpenRecord(spectrum, sample);
    };
    hooks.AddToSet = [this](const QByteArray& spectrum, const QString& caption) {
        comparison_->AddSpectrum(spectrum, caption);
    };
    resultsPage_ = std::make_unique<ResultsPage>(dialogs_, widgets.Controls, std::move(hooks));
    ConnectResultsCharts(*widgets.Controls.ChartView, *resultsPage_, widgets.Controls, dialogs_);
    ConnectResultsPageControls(widgets, *resultsPage_, ui_->PageControl1, this, dialogs_);
}
