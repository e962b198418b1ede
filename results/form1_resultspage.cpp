// The "Results" page, added by code after the existing pages: the filters,
// the table of records, the statistics and the area for the charts, with the
// hooks through which the page reaches the other areas.
#include "app/form1.h"
#include "app/guard.h"
#include "comparison/comparisoncontroller.h"
#include "quality/qualitycontroller.h"
#include "records/recordscontroller.h"
#include "results/resultscharts.h"
#include "results/resultscontroller.h"
#include "results/resultspage.h"
#include "ui_form1.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QComboBox* ListBox(QWidget* parent, const QString& name, const QString& all) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(all);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}

// A date field with a calendar whose earliest date reads "any".
QDateEdit* DateField(QWidget* parent, const QString& name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setMinimumDate(QDate(2000, 1, 1));
    edit->setSpecialValueText(QStringLiteral("any"));
    edit->setDate(edit->minimumDate());
    return edit;
}

} // namespace

void TForm1::ConnectResultsPage() {
    auto* page = new QWidget(ui_->PageControl1);
    page->setObjectName(QStringLiteral("TabSheetResults"));
    auto* layout = new QVBoxLayout(page);

    ResultsPageControls c;
    auto* filters = new QGridLayout;
    c.Type = ListBox(page, QStringLiteral("ComboResultsType"), QStringLiteral("(all)"));
    c.Since = DateField(page, QStringLiteral("DateResultsSince"));
    c.Until = DateField(page, QStringLiteral("DateResultsUntil"));
    c.Material = ListBox(page, QStringLiteral("ComboResultsMaterial"), QStringLiteral("(all)"));
    c.Operator = ListBox(page, QStringLiteral("ComboResultsOperator"), QStringLiteral("(all)"));
    c.Station = ListBox(page, QStringLiteral("ComboResultsStation"), QStringLiteral("(all)"));
    c.Verdict = new QComboBox(page);
    c.Verdict->setObjectName(QStringLiteral("ComboResultsVerdict"));
    c.Verdict->addItems({QStringLiteral("all"), QStringLiteral("OK"), QStringLiteral("DEFECT")});
    c.SampleText = new QLineEdit(page);
    c.SampleText->setObjectName(QStringLiteral("EditResultsSample"));
    c.SampleText->setPlaceholderText(QStringLiteral("part of the sample name"));
    c.SampleText->setClearButtonEnabled(true);
    c.Refresh = new QPushButton(QStringLiteral("Refresh"), page);
    c.Refresh->setObjectName(QStringLiteral("ButtonResultsRefresh"));
    c.Export = new QPushButton(QStringLiteral("Export CSV..."), page);
    c.Export->setObjectName(QStringLiteral("ButtonResultsExport"));
    c.Print = new QPushButton(QStringLiteral("Print..."), page);
    c.Print->setObjectName(QStringLiteral("ButtonResultsPrint"));
    const auto caption = [page](const char* text) { return new QLabel(QString::fromLatin1(text), page); };
    filters->addWidget(caption("Type:"), 0, 0);
    filters->addWidget(c.Type, 0, 1);
    filters->addWidget(caption("From:"), 0, 2);
    filters->addWidget(c.Since, 0, 3);
    filters->addWidget(caption("To:"), 0, 4);
    filters->addWidget(c.Until, 0, 5);
    filters->addWidget(caption("Verdict:"), 0, 6);
    filters->addWidget(c.Verdict, 0, 7);
    filters->addWidget(c.Refresh, 0, 8);
    filters->addWidget(caption("Material:"), 1, 0);
    filters->addWidget(c.Material, 1, 1);
    filters->addWidget(caption("Operator:"), 1, 2);
    filters->addWidget(c.Operator, 1, 3);
    filters->addWidget(caption("Station:"), 1, 4);
    filters->addWidget(c.Station, 1, 5);
    filters->addWidget(caption("Sample:"), 1, 6);
    filters->addWidget(c.SampleText, 1, 7);
    filters->addWidget(c.Export, 1, 8);
    filters->setColumnStretch(7, 1);
    layout->addLayout(filters);

    auto* split = new QSplitter(Qt::Vertical, page);
    c.Table = new QTableView(split);
    c.Table->setObjectName(QStringLiteral("TableResults"));
    c.Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.Table->setSelectionMode(QAbstractItemView::SingleSelection);
    c.Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.Table->verticalHeader()->setVisible(false);
    c.Table->verticalHeader()->setDefaultSectionSize(c.Table->fontMetrics().height() + 4);
    c.Table->horizontalHeader()->setSortIndicatorShown(true);
    c.Table->horizontalHeader()->setSectionsClickable(true);
    c.Table->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* lower = new QWidget(split);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* statsBox = new QGroupBox(QStringLiteral("Statistics"), lower);
    auto* statsLayout = new QVBoxLayout(statsBox);
    c.Quantity = new QComboBox(statsBox);
    c.Quantity->setObjectName(QStringLiteral("ComboResultsQuantity"));
    c.Stats = new QTableWidget(statsBox);
    c.Stats->setObjectName(QStringLiteral("TableResultsStats"));
    c.Stats->horizontalHeader()->setVisible(false);
    c.Stats->horizontalHeader()->setStretchLastSection(true);
    c.Stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.Stats->verticalHeader()->setDefaultSectionSize(c.Stats->fontMetrics().height() + 4);
    c.Stats->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    c.Stats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Stats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Print->setParent(statsBox);
    statsLayout->addWidget(c.Quantity);
    statsLayout->addWidget(c.Stats);
    statsLayout->addWidget(c.Print);
    c.Charts = new QWidget(lower);
    c.Charts->setObjectName(QStringLiteral("ResultsCharts"));
    auto* chartsLayout = new QHBoxLayout(c.Charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    c.ChartView = new ResultsCharts(dialogs_, c.Charts);
    chartsLayout->addWidget(c.ChartView);
    lowerLayout->addWidget(statsBox);
    lowerLayout->addWidget(c.Charts, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    c.Status = new QLabel(page);
    c.Status->setObjectName(QStringLiteral("LabelResultsStatus"));
    c.Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(c.Status);
    ui_->PageControl1->addTab(page, QStringLiteral("Results"));

    ResultsPageHooks hooks;
    hooks.Location = [this] { return results_->Location(); };
    hooks.CatalogueType = [this](const QString& name) { return quality_->CatalogueType(name); };
    hooks.OpenRecord = [this](const QByteArray& spectrum, const DataTableHeader& sample) {
        records_->OpenRecord(spectrum, sample);
    };
    hooks.AddToSet = [this](const QByteArray& spectrum, const QString& caption) {
        comparison_->AddSpectrum(spectrum, caption);
    };
    resultsPage_ = std::make_unique<ResultsPage>(dialogs_, c, std::move(hooks));
    ResultsPage& p = *resultsPage_;
    ConnectResultsCharts(*c.ChartView, p, c, dialogs_);

    const auto guarded = [this](auto action) { return [this, action] { Guarded(dialogs_, action); }; };
    // the record of the table's current row
    const auto current = [table = c.Table] {
        return table->currentIndex().data(ResultsTableModel::kIdRole).toString();
    };
    const auto withCurrent = [guarded, current](auto action) {
        return guarded([current, action] {
            const QString id = current();
            if (!id.isEmpty()) action(id);
        });
    };
    for (QComboBox* box : {c.Type, c.Material, c.Operator, c.Station, c.Verdict})
        connect(box, &QComboBox::currentIndexChanged, this, guarded([&p] { p.FilterChanged(); }));
    for (QDateEdit* edit : {c.Since, c.Until})
        connect(edit, &QDateEdit::dateChanged, this, guarded([&p] { p.FilterChanged(); }));
    connect(c.SampleText, &QLineEdit::textChanged, this, guarded([&p] { p.SampleTextTyped(); }));
    connect(c.SampleText, &QLineEdit::returnPressed, this, guarded([&p] { p.FilterChanged(); }));
    connect(c.Quantity, &QComboBox::currentIndexChanged, this, guarded([&p] { p.QuantityChanged(); }));
    connect(c.Refresh, &QPushButton::clicked, this, guarded([&p] { p.Refresh(); }));
    connect(c.Export, &QPushButton::clicked, this, guarded([&p] { p.ExportCsv(); }));
    connect(c.Print, &QPushButton::clicked, this, guarded([&p] { p.Print(); }));
    connect(c.Table, &QTableView::doubleClicked, this,
            withCurrent([&p](const QString& id) { p.OpenRecord(id); }));
    const auto action = [&](const char* name, const char* text, auto run) {
        auto* a = new QAction(QString::fromLatin1(text), c.Table);
        a->setObjectName(QString::fromLatin1(name));
        c.Table->addAction(a);
        connect(a, &QAction::triggered, this, withCurrent(run));
    };
    action("ActionResultsOpen", "Open on the Measurement Page",
           [&p](const QString& id) { p.OpenRecord(id); });
    action("ActionResultsAddToSet", "Add Spectrum to Comparison Set",
           [&p](const QString& id) { p.AddRecordToSet(id); });
    action("ActionResultsDelete", "Delete Record...", [&p](const QString& id) { p.DeleteRecord(id); });
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this, page](int) {
        if (ui_->PageControl1->currentWidget() == page) Guarded(dialogs_, [this] { resultsPage_->Shown(); });
    });
}
