#pragma once
// The widgets the results area adds to the main window in code, after the
// window's design: the "Results Database" group of the Options page and the
// "Results" page. The window builds the controllers over them and wires them.

#include "results/resultscontroller.h"
#include "results/resultspage.h"

class Dialogs;
class QAction;
class QBoxLayout;
class QObject;
class QTabWidget;
class QWidget;

// The group "Results Database" (the location field and the label of the
// database in use), a child of `parent`, inserted into `column` at `index`.
ResultsControls AddResultsDatabaseGroup(QWidget* parent, QBoxLayout* column, int index);

// The "Results" page and its controls.
struct ResultsPageWidgets {
    QWidget* Page = nullptr; // the tab "TabSheetResults"
    ResultsPageControls Controls;
    // the table's context menu, in this order
    QAction* Open = nullptr;     // "Open on the Measurement Page"
    QAction* AddToSet = nullptr; // "Add Spectrum to Comparison Set"
    QAction* Delete = nullptr;   // "Delete Record..."
};

// Builds the page (filters, table, statistics, charts, status line) and
// appends it to `pages` as the tab "Results".
ResultsPageWidgets AddResultsPage(QTabWidget* pages, Dialogs& dialogs);

// Joins the page's controls to the page, each action inside the handler
// guard: the filters, the buttons, the table's double-click and context
// actions on the current row's record, and `Shown` whenever the page becomes
// the current tab of `pages`. The connections end with `context`.
void ConnectResultsPageControls(const ResultsPageWidgets& widgets, ResultsPage& page, QTabWidget* pages,
                                QObject* context, Dialogs& dialogs);
