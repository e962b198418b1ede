/*
 * Builds the widgets of the Results page and the database group, and ties the page's controls to
 * ResultsPage. AddResultsPage creates the filters, the table with its actions, the statistics box
 * and the charts, and returns their pointers in ResultsPageWidgets. ConnectResultsPageControls
 * takes that struct afterwards and routes the signals through Guarded to the page's methods.
 * FilterGrid has to run before LowerPart, which moves the "Print..." button made there into the
 * statistics box.
 */
#include "results/resultswidgets.h"

#include "app/guard.h"
#include "results/resultscharts.h"
#include "results/resultstablemodel.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

// A filter list whose item 0 is `all`, the entry for no restriction; further entries go after it.
QComboBox* ListBox(QWidget* parent, const QString& name, const QString& all) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(all);
    // The width follows the minimum of 10 characters and not the longest entry, so a long name in
    // the database does not widen the filter rows.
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
    // Qt shows this text in place of the date while the field stands at its minimum, so 2000-01-01
    // cannot be told apart from "any".
    edit->setSpecialValueText(QStringLiteral("any"));
    // Starts at the minimum, so that a new page shows "any".
    edit->setDate(edit->minimumDate());
    return edit;
}

// Two rows of filters with "Refresh" and "Export CSV..." at their ends.
QGridLayout* FilterGrid(QWidget* page, ResultsPageControls& c) {
    auto* filters = new QGridLayout;
    c.Type = ListBox(page, QStringLiteral("ComboResultsType"), QStringLiteral("(all)"));
    c.Since = DateField(page, QStringLiteral("DateResultsSince"));
    c.Until = DateField(page, QStringLiteral("DateResultsUntil"));
    c.Material = ListBox(page, QStringLiteral("ComboResultsMaterial"), QStringLiteral("(all)"));
    c.Operator = ListBox(page, QStringLiteral("ComboResultsOperator"), QStringLiteral("(all)"));
    c.Station = ListBox(page, QStringLiteral("ComboResultsStation"), QStringLiteral("(all)"));
    // Its entries are fixed and short, so it needs none of ListBox's width limits.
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
    // moved into the statistics box when that is built
    c.Print = new QPushButton(QStringLiteral("Print..."), page);
    c.Print->setObjectName(QStringLiteral("ButtonResultsPrint"));
    // Captions get the page as their parent, like the fields beside them.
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
    // Column 7, with the verdict list and the sample text, takes the spare width; the others keep
    // their own.
    filters->setColumnStretch(7, 1);
    return filters;
}

// The records, one row each, whole rows selected, not editable.
QTableView* RecordsTable(QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("TableResults"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    // Row height follows the font, with 4 pixels to spare, so that larger fonts are not cut off.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    // These two calls make the header clickable and show the arrow but sort nothing themselves.
    // setSortingEnabled is not used here: it would also start a sort at once.
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSectionsClickable(true);
    // The context menu is made of the table's own actions, so whatever TableAction adds appears in
    // it without a handler for the menu.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    return table;
}

// Makes an action owned by the table and adds it to the context menu; the menu keeps the order of
// the calls.
QAction* TableAction(QTableView* table, const char* name, const char* text) {
    auto* action = new QAction(QString::fromLatin1(text), table);
    action->setObjectName(QString::fromLatin1(name));
    table->addAction(action);
    return action;
}

// Below the table: the statistics box (quantity, figures, "Print...") and
// the charts' area.
QWidget* LowerPart(QWidget* parent, ResultsPageControls& c, Dialogs& dialogs) {
    auto* lower = new QWidget(parent);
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
    // Rows have a fixed height and both scroll bars are off, so the table needs a height that
    // holds all its rows: no bar would lead to a hidden one.
    c.Stats->verticalHeader()->setDefaultSectionSize(c.Stats->fontMetrics().height() + 4);
    c.Stats->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    c.Stats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Stats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The button must exist by now; FilterGrid created it as a child of the page.
    c.Print->setParent(statsBox);
    statsLayout->addWidget(c.Quantity);
    statsLayout->addWidget(c.Stats);
    statsLayout->addWidget(c.Print);
    c.Charts = new QWidget(lower);
    c.Charts->setObjectName(QStringLiteral("ResultsCharts"));
    auto* chartsLayout = new QHBoxLayout(c.Charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    // The chart view belongs to the charts' area and fills it through the layout, which has no
    // margins.
    c.ChartView = new ResultsCharts(dialogs, c.Charts);
    chartsLayout->addWidget(c.ChartView);
    lowerLayout->addWidget(statsBox);
    // Only the charts have a stretch factor, so extra width goes to them while the statistics box
    // keeps its size.
    lowerLayout->addWidget(c.Charts, 1);
    return lower;
}

} // namespace

// Puts the group into the caller's column at position `index` (a negative one appends it) and
// returns the location field and the label below it. Both start without text, and nothing is
// connected here.
ResultsControls AddResultsDatabaseGroup(QWidget* parent, QBoxLayout* column, int index) {
    auto* group = new QGroupBox(QStringLiteral("Results Database"), parent);
    group->setObjectName(QStringLiteral("groupResultsDatabase"));
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 2, 6, 2); // the page still fits at 800x600
    layout->setVerticalSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Location:"), group);
    auto* location = new QLineEdit(group);
    location->setObjectName(QStringLiteral("EditResultsDb"));
    location->setPlaceholderText(QStringLiteral("empty: results.sqlite in the user's data folder"));
    location->setToolTip(QStringLiteral("postgresql://user@host:port/database or sqlite:/path; "
                                        "a password comes from ~/.pgpass, never from here"));
    auto* inUse = new QLabel(group);
    inUse->setObjectName(QStringLiteral("LabelResultsDb"));
    // The label can wrap, as a path or URL may be longer than the group is wide, and its text can
    // be selected for copying.
    inUse->setWordWrap(true);
    inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(location, 0, 1);
    layout->addWidget(inUse, 1, 0, 1, 2);
    column->insertWidget(index, group);
    return ResultsControls{location, inUse};
}

ResultsPageWidgets AddResultsPage(QTabWidget* pages, Dialogs& dialogs) {
    ResultsPageWidgets w;
    // A reference into w, so what the helpers fill in through c is returned with it.
    ResultsPageControls& c = w.Controls;
    w.Page = new QWidget(pages);
    w.Page->setObjectName(QStringLiteral("TabSheetResults"));
    auto* layout = new QVBoxLayout(w.Page);
    // The grid is made without a parent; adding it to the page's layout gives it its owner.
    layout->addLayout(FilterGrid(w.Page, c));

    auto* split = new QSplitter(Qt::Vertical, w.Page);
    c.Table = RecordsTable(split);
    // The result is not needed: a widget created with a splitter as its parent becomes a pane of
    // it. The panes stand in the order of creation, so the table is index 0 and this part index 1
    // in the stretch factors below.
    LowerPart(split, c, dialogs);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    c.Status = new QLabel(w.Page);
    c.Status->setObjectName(QStringLiteral("LabelResultsStatus"));
    c.Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(c.Status);
    pages->addTab(w.Page, QStringLiteral("Results"));

    // These come after the table exists, since each action is owned by it.
    w.Open = TableAction(c.Table, "ActionResultsOpen", "Open on the Measurement Page");
    w.AddToSet = TableAction(c.Table, "ActionResultsAddToSet", "Add Spectrum to Comparison Set");
    w.Delete = TableAction(c.Table, "ActionResultsDelete", "Delete Record...");
    return w;
}

// Connects the controls of AddResultsPage to `page`. The handlers keep a plain pointer to the page
// and a reference to the dialogs, and they stay connected as long as `context` and the sender
// live, so neither page nor dialogs may be destroyed before the context. Calling this twice would
// run each handler twice per signal.
void ConnectResultsPageControls(const ResultsPageWidgets& w, ResultsPage& page, QTabWidget* pages,
                                QObject* context, Dialogs& dialogs) {
    const ResultsPageControls& c = w.Controls;
    // Wraps an action into a handler without parameters. Qt lets a slot take fewer arguments than
    // its signal, so the same wrapper serves clicks, index changes and date changes.
    const auto guarded = [&dialogs](auto action) { return [&dialogs, action] { Guarded(dialogs, action); }; };
    // the record of the table's current row
    const auto current = [table = c.Table] {
        // Read when the signal arrives, not when connecting. Without a current row the index is
        // invalid and the id comes out empty.
        return table->currentIndex().data(ResultsTableModel::kIdRole).toString();
    };
    // Hands the action the current record's id and skips it when there is none. An id, unlike a
    // row number, still names the same record after the model was reset.
    const auto withCurrent = [guarded, current](auto action) {
        return guarded([current, action] {
            const QString id = current();
            if (!id.isEmpty()) action(id);
        });
    };
    ResultsPage* p = &page;
    // Changes made by code emit this signal too, so filling a list or setting its index runs
    // FilterChanged unless the box's signals are blocked.
    for (QComboBox* box : {c.Type, c.Material, c.Operator, c.Station, c.Verdict})
        QObject::connect(box, &QComboBox::currentIndexChanged, context, guarded([p] { p->FilterChanged(); }));
    for (QDateEdit* edit : {c.Since, c.Until})
        QObject::connect(edit, &QDateEdit::dateChanged, context, guarded([p] { p->FilterChanged(); }));
    // Typing goes through the pause of SampleTextTyped, while Enter below calls FilterChanged
    // directly.
    QObject::connect(c.SampleText, &QLineEdit::textChanged, context, guarded([p] { p->SampleTextTyped(); }));
    QObject::connect(c.SampleText, &QLineEdit::returnPressed, context, guarded([p] { p->FilterChanged(); }));
    QObject::connect(c.Quantity, &QComboBox::currentIndexChanged, context,
                     guarded([p] { p->QuantityChanged(); }));
    QObject::connect(c.Refresh, &QPushButton::clicked, context, guarded([p] { p->Refresh(); }));
    QObject::connect(c.Export, &QPushButton::clicked, context, guarded([p] { p->ExportCsv(); }));
    QObject::connect(c.Print, &QPushButton::clicked, context, guarded([p] { p->Print(); }));
    // The first press of a double-click already makes the cell current, so the current row can be
    // used instead of the signal's index.
    QObject::connect(c.Table, &QTableView::doubleClicked, context,
                     withCurrent([p](const QString& id) { p->OpenRecord(id); }));
    QObject::connect(w.Open, &QAction::triggered, context,
                     withCurrent([p](const QString& id) { p->OpenRecord(id); }));
    QObject::connect(w.AddToSet, &QAction::triggered, context,
                     withCurrent([p](const QString& id) { p->AddRecordToSet(id); }));
    QObject::connect(w.Delete, &QAction::triggered, context,
                     withCurrent([p](const QString& id) { p->DeleteRecord(id); }));
    // The signal comes for every tab, so the current widget is compared with this page's before
    // Shown runs. A tab that was already current when this was connected sends nothing until it is
    // left and chosen again.
    QObject::connect(pages, &QTabWidget::currentChanged, context, [pages, tab = w.Page, p, &dialogs](int) {
        if (pages->currentWidget() == tab) Guarded(dialogs, [p] { p->Shown(); });
    });
}
