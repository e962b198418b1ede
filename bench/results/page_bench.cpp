// The Results page on 10^6 records in SQLite: from a filter change (or a
// header click) to the first rows in the table, through the page's worker
// thread and its table model, as the window does it.
// Run: build/default/bench/results/bench_resultspage
#include "app/dialogs.h"
#include "bench/support/nodialogs.h"
#include "quality/sampletype.h"
#include "results/resultsdb.h"
#include "results/resultspage.h"
#include "results/resultsview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The ids run from r0 to r999999; at one record a minute the data spans a little over 694 days.
constexpr qint64 kRecords = 1000000;
constexpr qint64 kStart = 1700000000000; // ms; one record a minute

// Fills the database on the first call and hands out the same location afterwards; a path that is
// already set marks the work as done. The static folder keeps the file until the program ends, so
// each Page of the run reads the same records.
const ResultsLocation& Filled() {
    static QTemporaryDir dir;
    static ResultsLocation where;
    if (!where.Path.isEmpty()) return where;
    where.Path = dir.filePath("page.sqlite");
    ResultsDb db(where);
    QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
    // g counts from 0 to %1, so %1 is kRecords - 1. Each column follows from i alone, which makes
    // the fill repeatable: i = 13 gives T3, M1, op3, lab-1, 41.3 percent and OK, while i = 14 is a
    // DEFECT as a multiple of 7.
    const QString sql =
        QString("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < %1) "
                "INSERT INTO records (id, time_ms, station, operator, type, material, sample, keff_percent, "
                "c_nf, verdict, notes, mode, shape, source) "
                "SELECT 'r' || i, %2 + i * 60000, 'lab-' || (i % 3), 'op' || (i % 5), 'T' || (i % 10), "
                "'M' || (i % 4), 's' || i, 40 + (i % 100) / 10.0, 1.2 + (i % 50) / 1000.0, "
                "CASE WHEN i % 7 = 0 THEN 'DEFECT' ELSE 'OK' END, '', '', '', '' FROM g")
            .arg(kRecords - 1)
            .arg(kStart);
    // ANALYZE gives SQLite's planner its statistics on the new rows. It runs only if the insert
    // succeeded, so lastError belongs to whichever statement failed.
    if (!q.exec(sql) || !q.exec("ANALYZE")) throw std::runtime_error(q.lastError().text().toStdString());
    return where;
}

// The page over bare controls (no window), as TForm1 builds it.
struct Page {
    Page() {
        c.Type = new QComboBox;
        c.Since = new QDateEdit;
        c.Until = new QDateEdit;
        for (QDateEdit* d : {c.Since, c.Until}) {
            d->setMinimumDate(QDate(2000, 1, 1));
            d->setDate(d->minimumDate());
        }
        c.Material = new QComboBox;
        c.Operator = new QComboBox;
        c.Station = new QComboBox;
        // The first item added to an empty combo box becomes current, so these four filters start
        // on "(all)".
        for (QComboBox* box : {c.Type, c.Material, c.Operator, c.Station})
            box->addItem("(all)");
        c.Verdict = new QComboBox;
        c.Verdict->addItems({"all", "OK", "DEFECT"});
        c.SampleText = new QLineEdit;
        c.Table = new QTableView;
        c.Table->resize(800, 300);
        c.Quantity = new QComboBox;
        c.Stats = new QTableWidget;
        c.Status = new QLabel;
        c.Refresh = new QPushButton;
        c.Export = new QPushButton;
        c.Print = new QPushButton;
        c.Charts = new QWidget;
        ResultsPageHooks hooks;
        // The first call pays for filling the database.
        hooks.Location = [] { return Filled(); };
        hooks.CatalogueType = [](const QString&) { return std::optional<SampleType>(); };
        page = std::make_unique<ResultsPage>(dialogs, c, hooks);
        // The first load ends here, outside the timing loop, so that its model reset cannot be
        // taken for the answer to a measured change.
        page->Refresh();
        page->WaitIdle();
    }
    // The page goes first because it was built on these controls. Left to the member destructors
    // it would end after this body, when the widgets are already deleted. The widgets have no
    // parent and are deleted by hand.
    ~Page() {
        page.reset();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 c.Type, c.Since, c.Until, c.Material, c.Operator, c.Station, c.Verdict, c.SampleText,
                 c.Table, c.Quantity, c.Stats, c.Status, c.Refresh, c.Export, c.Print, c.Charts})
            delete w;
    }
    // Runs the change, then waits for the table's first rows (not for the statistics).
    int FirstRows(const std::function<void()>& change) {
        bool reset = false;
        // Connected before the change runs, so a reset emitted during the change itself is seen
        // too. The lambda refers to a local variable and must be disconnected before the return.
        const auto connection =
            QObject::connect(c.Table->model(), &QAbstractItemModel::modelReset, [&] { reset = true; });
        change();
        // Events have to be processed while waiting, or a result handed to this thread as an event
        // would not reach the model. The change must lead to a model reset, since nothing else
        // ends the loop.
        while (!reset)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(connection);
        return c.Table->model()->rowCount();
    }

    NoDialogs dialogs;
    ResultsPageControls c;
    std::unique_ptr<ResultsPage> page;
};

// Adds the text if the box lacks it, because setCurrentIndex(-1) would clear the selection instead
// of choosing a filter.
void Select(QComboBox* box, const QString& text) {
    if (box->findText(text) < 0) box->addItem(text);
    box->setCurrentIndex(box->findText(text));
}

void BM_PageFilterToFirstRows(benchmark::State& state) {
    Page p;
    int keff = 0;
    for (size_t i = 0; i < ResultsColumns().size(); ++i)
        if (QLatin1String(ResultsColumns()[i].Key) == QLatin1String("keff_percent"))
            keff = static_cast<int>(i);
    // The benchmark's argument is the index into this list. The date case starts 300 days in and
    // leaves about 568000 of the 10^6 records.
    const std::vector<std::function<void()>> cases{
        [&] { Select(p.c.Type, "T3"), p.c.Verdict->setCurrentIndex(1); }, // type + verdict
        [&] { Select(p.c.Operator, "op2"); },                             // operator
        [&] { Select(p.c.Material, "M1"); },                              // material
        [&] {
            p.c.Since->setDate(QDateTime::fromMSecsSinceEpoch(kStart).date().addDays(300));
        },                                                           // since a date
        [&] { p.c.SampleText->setText("s4242"); },                   // part of the name
        [&] { p.c.Table->sortByColumn(keff, Qt::DescendingOrder); }, // header click
    };
    const auto& change = cases.at(static_cast<size_t>(state.range(0)));
    const bool sorting = state.range(0) == 5; // the header click itself runs the query
    for (auto _ : state) {
        // From the second iteration on the control already holds its value and signals no change,
        // so the filter cases call FilterChanged themselves each time.
        const int rows = p.FirstRows([&] {
            change();
            if (!sorting) p.page->FilterChanged();
        });
        if (rows == 0) state.SkipWithError("no rows");
        state.PauseTiming();
        p.page->WaitIdle(); // the statistics of this filter end before the next change
        state.ResumeTiming();
    }
}
// Timed by the clock, because the query runs on the worker thread and the CPU time of this thread
// would leave it out.
BENCHMARK(BM_PageFilterToFirstRows)
    ->DenseRange(0, 5)
    ->ArgName("case")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
