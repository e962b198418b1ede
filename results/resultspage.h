#pragma once
// The "Results" page: the records of the results database found by the
// filters, in a table that fetches its rows as it is scrolled, the
// statistics of a chosen quantity against the type's tolerance, and the
// record's actions (open on the Measurement page, add to the comparison set,
// delete, export as CSV). Every query runs on a worker thread; a newer filter
// makes the answer of an older query be dropped.

#include "results/resultpoint.h"
#include "results/resultsdb.h"
#include "results/resultstablemodel.h"
#include "results/resultsworker.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
struct DataTableHeader;
struct SampleType;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;
class ResultsCharts;

struct ResultsPageControls {
    QComboBox* Type = nullptr;     // first item "(all)", then the types of the database
    QDateEdit* Since = nullptr;    // its minimum date shows "any"
    QDateEdit* Until = nullptr;    // inclusive; its minimum date shows "any"
    QComboBox* Material = nullptr; // first item "(all)"
    QComboBox* Operator = nullptr;
    QComboBox* Station = nullptr;
    QComboBox* Verdict = nullptr;    // "all", "OK", "DEFECT"
    QLineEdit* SampleText = nullptr; // part of the sample name
    QTableView* Table = nullptr;
    QComboBox* Quantity = nullptr; // the quantities in ResultQuantities() order
    QTableWidget* Stats = nullptr; // one row per ResultsStatsTitles()
    QLabel* Status = nullptr;      // how many records, or what went wrong
    QPushButton* Refresh = nullptr;
    QPushButton* Export = nullptr;      // "Export CSV..."
    QPushButton* Print = nullptr;       // "Print...": enabled while PrintHandler is set
    QWidget* Charts = nullptr;          // the area for the charts (a layout, empty)
    ResultsCharts* ChartView = nullptr; // the charts in that area: ShowPoints shows the points there
};

// What the other areas do for the Results page.
struct ResultsPageHooks {
    // where the records are (results: the Options page's location, its password)
    std::function<ResultsLocation()> Location;
    // the catalogue's sample type of that name (quality)
    std::function<std::optional<SampleType>(const QString& name)> CatalogueType;
    // the spectrum on the Measurement page with the record's sample and results (records)
    std::function<void(const QByteArray& spectrum, const DataTableHeader& sample)> OpenRecord;
    // the spectrum into the comparison set under that caption (comparison)
    std::function<void(const QByteArray& spectrum, const QString& caption)> AddToSet;
};

class ResultsPage {
  public:
    static constexpr int kPageRows = 200;

    ResultsPage(Dialogs& dialogs, const ResultsPageControls& controls, ResultsPageHooks hooks);
    ~ResultsPage();
    ResultsPage(const ResultsPage&) = delete;
    ResultsPage& operator=(const ResultsPage&) = delete;

    // The page was shown: the lists and the table from the database.
    void Shown();
    // "Refresh": the lists, the table and the statistics again (what other stations added).
    void Refresh();
    // A filter changed: the table and the statistics follow.
    void FilterChanged();
    // The sample text was typed in: the same, after a short pause.
    void SampleTextTyped();
    // Another quantity chosen: the statistics and the points.
    void QuantityChanged();
    // Selects the record's row (fetching pages until it is there) and shows it.
    void SelectRecord(const QString& id);
    // Double-click: the record's spectrum, sample and results on the Measurement page.
    void OpenRecord(const QString& id);
    // Context action: the record's spectrum into the comparison set.
    void AddRecordToSet(const QString& id);
    // Context action: the record deleted after a question.
    void DeleteRecord(const QString& id);
    // "Export CSV...": the filtered table as a CSV file.
    void ExportCsv();
    // "Print..."
    void Print();

    // The filter as the controls set it.
    ResultsFilter Filter() const;
    const ResultsOrder& Order() const { return order_; }
    const ResultsTableModel& Model() const { return model_; }
    // The tolerance band of the chosen type for the chosen quantity, if any.
    std::optional<ToleranceBand> Band() const;

    // The points of the chosen quantity changed (for the charts).
    void ShowPoints(const std::vector<ResultPoint>& points, std::optional<ToleranceBand> band,
                    const QString& quantityTitle);
    const std::vector<ResultPoint>& Points() const { return points_; }
    // The statistics shown, and the title of their quantity (for a printed report).
    const ResultStats& Statistics() const { return stats_; }
    const QString& QuantityTitle() const { return pointsTitle_; }
    // Set by the charts' owner; "Print..." runs it (disabled while empty).
    void SetPrintHandler(std::function<void()> handler);

    // Waits until every query asked for has answered and its answer is shown.
    void WaitIdle();

  private:
    // Empties the table, lists, statistics and charts (another database chosen).
    void ClearShown();
    void Post(std::function<void(ResultsDb&)> job);
    // Runs `show` in the window's thread unless a newer search came meanwhile.
    void Deliver(int generation, std::function<void()> show);
    void Requery();
    void QueryTable(int generation);
    void FetchPage(qint64 offset);
    void QueryStats(int generation);
    void LoadLists();
    void WithRecord(const QString& id, std::function<void(const ResultRecord&)> use);
    void ShowProblem(const QString& text);

    Dialogs& dialogs_;
    ResultsPageControls c_;
    ResultsPageHooks hooks_;
    ResultsTableModel model_;
    std::unique_ptr<ResultsWorker> worker_; // ends first: its jobs answer through context_
    QObject context_;                       // the answers arrive in the window's thread through it
    QTimer typing_;
    ResultsOrder order_;
    int generation_ = 0;                       // the window's thread: the newest search
    std::shared_ptr<std::atomic<int>> newest_; // the same, read by the worker to skip older searches
    QString pendingSelect_;                    // SelectRecord waits for this id's page
    std::vector<ResultPoint> points_;
    ResultStats stats_;
    std::optional<ToleranceBand> pointsBand_;
    QString pointsTitle_;
    std::function<void()> print_;
    bool listsLoaded_ = false;
    QString shownUrl_; // the database the page showed last
    bool columnsSized_ = false;
};
