#include "results/resultspage.h"

#include "app/dialogs.h"
#include "app/guard.h"
#include "quality/sampletype.h"
#include "records/datatable.h"
#include "results/catalogueband.h"
#include "results/recordbuilder.h"
#include "results/resultquantity.h"
#include "results/resultscharts.h"
#include "results/resultscsv.h"
#include "results/resultsview.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTableWidget>
#include <QThread>

namespace {

constexpr int kTypingPauseMs = 250; // the table follows the typed sample text after this pause

// The combo's text filter: its first item stands for all.
QString Chosen(const QComboBox* box) {
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

// The list's texts after its first item ("(all)"), the chosen one kept.
void FillList(QComboBox* box, const QStringList& texts) {
    const QString chosen = Chosen(box);
    const QSignalBlocker quiet(box);
    while (box->count() > 1)
        box->removeItem(1);
    box->addItems(texts);
    if (chosen.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    if (box->findText(chosen) < 0) box->addItem(chosen);
    box->setCurrentIndex(box->findText(chosen));
}

std::optional<QDate> ChosenDate(const QDateEdit* edit) {
    if (edit->date() == edit->minimumDate()) return std::nullopt; // "any"
    return edit->date();
}

// A date field that reads "any" opens its calendar at today's month, not at
// the earliest date, which stands for "any".
class CalendarAtToday : public QObject {
  public:
    explicit CalendarAtToday(QDateEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show && edit_->date() == edit_->minimumDate()) {
            const QDate today = QDate::currentDate();
            edit_->calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

  private:
    QDateEdit* edit_;
};

} // namespace

ResultsPage::ResultsPage(Dialogs& dialogs, const ResultsPageControls& controls, ResultsPageHooks hooks)
    : dialogs_(dialogs), c_(controls), hooks_(std::move(hooks)), worker_(std::make_unique<ResultsWorker>()),
      newest_(std::make_shared<std::atomic<int>>(0)) {
    model_.FetchPage = [this](qint64 offset) { FetchPage(offset); };
    model_.SortBy = [this](const QString& key, bool descending) {
        order_ = {key, descending};
        if (!listsLoaded_) return; // the page was not shown yet: nothing is read before
        ++generation_;
        *newest_ = generation_;
        QueryTable(generation_);
    };
    c_.Table->setModel(&model_);
    for (QDateEdit* edit : {c_.Since, c_.Until})
        edit->calendarWidget()->installEventFilter(new CalendarAtToday(edit));
    {
        // newest first, as order_ starts; a header click then sorts
        const QSignalBlocker quiet(c_.Table->horizontalHeader());
        c_.Table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    }
    c_.Table->setSortingEnabled(true);
    typing_.setSingleShot(true);
    typing_.setInterval(kTypingPauseMs);
    QObject::connect(&typing_, &QTimer::timeout, &context_,
                     [this] { Guarded(dialogs_, [this] { FilterChanged(); }); });
    c_.Stats->setRowCount(static_cast<int>(ResultsStatsTitles().size()));
    c_.Stats->setColumnCount(1);
    c_.Stats->setVerticalHeaderLabels(ResultsStatsTitles());
    // every figure in sight, no scrolling
    c_.Stats->setMinimumHeight(c_.Stats->rowCount() * c_.Stats->verticalHeader()->defaultSectionSize() +
                               2 * c_.Stats->frameWidth() + 2);
    for (int i = 0; i < c_.Stats->rowCount(); ++i) {
        auto* item = new QTableWidgetItem(QStringLiteral("---"));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        c_.Stats->setItem(i, 0, item);
    }
    for (const ResultQuantity& q : ResultQuantities())
        c_.Quantity->addItem(QString::fromLatin1(q.Title), QString::fromLatin1(q.Name));
    SetPrintHandler({});
}

ResultsPage::~ResultsPage() {
    *newest_ = -1;   // the searches still queued are skipped
    worker_.reset(); // waits for the job under way while context_ still takes its answer
}

void ResultsPage::Post(std::function<void(ResultsDb&)> job) {
    worker_->Post(hooks_.Location(), std::move(job), [this](const QString& problem) {
        QMetaObject::invokeMethod(
            &context_, [this, problem] { ShowProblem(problem); }, Qt::QueuedConnection);
    });
}

void ResultsPage::Deliver(int generation, std::function<void()> show) {
    QMetaObject::invokeMethod(
        &context_,
        [this, generation, show = std::move(show)] {
            if (generation != generation_) return; // a newer search came meanwhile
            Guarded(dialogs_, show);
        },
        Qt::QueuedConnection);
}

void ResultsPage::ShowProblem(const QString& text) {
    c_.Status->setText(text);
    model_.FetchEnded();
}

void ResultsPage::ClearShown() {
    ++generation_; // answers of the database before are dropped
    *newest_ = generation_;
    model_.Reset({}, false);
    for (QComboBox* box : {c_.Type, c_.Material, c_.Operator, c_.Station})
        FillList(box, {});
    for (int i = 0; i < c_.Stats->rowCount(); ++i)
        c_.Stats->item(i, 0)->setText(QStringLiteral("---"));
    stats_ = {};
    ShowPoints({}, std::nullopt, pointsTitle_);
    c_.Status->clear();
}

ResultsFilter ResultsPage::Filter() const {
    ResultsFilter f;
    f.Type = Chosen(c_.Type);
    f.Material = Chosen(c_.Material);
    f.Operator = Chosen(c_.Operator);
    f.Station = Chosen(c_.Station);
    if (const auto since = ChosenDate(c_.Since)) f.SinceMs = since->startOfDay().toMSecsSinceEpoch();
    if (const auto until = ChosenDate(c_.Until))
        f.UntilMs = until->addDays(1).startOfDay().toMSecsSinceEpoch();
    if (c_.Verdict->currentIndex() == 1) f.Verdict = RecordVerdict::OK;
    if (c_.Verdict->currentIndex() == 2) f.Verdict = RecordVerdict::Defect;
    f.SampleText = c_.SampleText->text();
    return f;
}

std::optional<ToleranceBand> ResultsPage::Band() const {
    const ResultQuantity* q = FindResultQuantity(c_.Quantity->currentData().toString());
    const QString type = Chosen(c_.Type);
    if (!q || type.isEmpty() || !hooks_.CatalogueType) return std::nullopt;
    const std::optional<SampleType> t = hooks_.CatalogueType(type);
    return t ? CatalogueBand(*t, *q) : std::nullopt;
}

void ResultsPage::Shown() {
    // the first time, and after the Options page named another database
    const QString url = hooks_.Location().Url();
    if (listsLoaded_ && url == shownUrl_) return;
    // nothing of the database before stays in sight, should this one not answer
    if (listsLoaded_) ClearShown();
    shownUrl_ = url;
    Refresh();
}

void ResultsPage::Refresh() {
    LoadLists();
    Requery();
}

void ResultsPage::FilterChanged() {
    typing_.stop();
    Requery();
}

void ResultsPage::SampleTextTyped() {
    typing_.start();
}

void ResultsPage::QuantityChanged() {
    QueryStats(generation_);
}

void ResultsPage::Requery() {
    pendingSelect_.clear(); // a new search: the old one's row is not looked for
    ++generation_;
    *newest_ = generation_;
    QueryTable(generation_);
    QueryStats(generation_);
}

void ResultsPage::LoadLists() {
    listsLoaded_ = true;
    Post([this](ResultsDb& db) {
        std::vector<QStringList> lists;
        for (const char* key : {"type", "material", "operator", "station"})
            lists.push_back(db.Distinct(*FindRecordField(key)));
        QMetaObject::invokeMethod(
            &context_,
            [this, lists] {
                const QSignalBlocker a(c_.Type), b(c_.Material), c(c_.Operator), d(c_.Station);
                FillList(c_.Type, lists[0]);
                FillList(c_.Material, lists[1]);
                FillList(c_.Operator, lists[2]);
                FillList(c_.Station, lists[3]);
            },
            Qt::QueuedConnection);
    });
}

void ResultsPage::QueryTable(int generation) {
    const ResultsFilter f = Filter();
    const ResultsOrder order = order_;
    const std::shared_ptr<std::atomic<int>> newest = newest_;
    Post([this, f, order, generation, newest](ResultsDb& db) {
        if (*newest != generation) return; // a newer search is queued: this one is not run
        std::vector<ResultRecord> rows = db.Query(f, order, kPageRows + 1);
        const bool more = rows.size() > kPageRows;
        if (more) rows.pop_back();
        Deliver(generation, [this, rows = std::move(rows), more]() mutable {
            model_.Reset(std::move(rows), more);
            if (!columnsSized_ && model_.rowCount() > 0) {
                c_.Table->resizeColumnsToContents(); // once: later searches keep the widths the user set
                columnsSized_ = true;
            }
            if (!pendingSelect_.isEmpty()) SelectRecord(pendingSelect_);
        });
    });
}

void ResultsPage::FetchPage(qint64 offset) {
    const int generation = generation_;
    const ResultsFilter f = Filter();
    const ResultsOrder order = order_;
    const std::shared_ptr<std::atomic<int>> newest = newest_;
    Post([this, f, order, offset, generation, newest](ResultsDb& db) {
        if (*newest != generation) return;
        std::vector<ResultRecord> rows = db.Query(f, order, kPageRows + 1, offset);
        const bool more = rows.size() > kPageRows;
        if (more) rows.pop_back();
        Deliver(generation, [this, rows = std::move(rows), more]() mutable {
            model_.Append(std::move(rows), more);
            if (!pendingSelect_.isEmpty()) SelectRecord(pendingSelect_);
        });
    });
}

void ResultsPage::QueryStats(int generation) {
    const ResultsFilter f = Filter();
    const ResultQuantity* q = FindResultQuantity(c_.Quantity->currentData().toString());
    if (!q) return;
    const std::optional<ToleranceBand> band = Band();
    const QString title = QString::fromLatin1(q->Title);
    const RecordField* field = FindRecordField(q->Field);
    const std::shared_ptr<std::atomic<int>> newest = newest_;
    Post([this, f, field, band, title, generation, newest](ResultsDb& db) {
        if (*newest != generation) return;
        const qint64 count = db.Count(f);
        std::vector<ResultPoint> points = db.Points(f, *field);
        std::vector<double> values;
        values.reserve(points.size());
        for (const ResultPoint& p : points)
            values.push_back(p.Value);
        const ResultStats stats = ComputeStats(values, band);
        Deliver(generation, [this, count, stats, points = std::move(points), band, title] {
            c_.Status->setText(QStringLiteral("%1 records").arg(count));
            stats_ = stats;
            const QStringList texts = ResultsStatsTexts(stats);
            for (int i = 0; i < texts.size(); ++i)
                c_.Stats->item(i, 0)->setText(texts[i]);
            ShowPoints(points, band, title);
        });
    });
}

void ResultsPage::ShowPoints(const std::vector<ResultPoint>& points, std::optional<ToleranceBand> band,
                             const QString& quantityTitle) {
    points_ = points;
    pointsBand_ = band;
    pointsTitle_ = quantityTitle;
    if (c_.ChartView) c_.ChartView->Show(points_, pointsBand_, pointsTitle_);
}

void ResultsPage::SetPrintHandler(std::function<void()> handler) {
    print_ = std::move(handler);
    c_.Print->setEnabled(static_cast<bool>(print_));
}

void ResultsPage::Print() {
    if (print_) print_();
}

void ResultsPage::SelectRecord(const QString& id) {
    const int row = model_.RowOf(id);
    if (row >= 0) {
        pendingSelect_.clear();
        const QModelIndex index = model_.index(row, 0);
        c_.Table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        c_.Table->scrollTo(index);
        return;
    }
    if (model_.AllFetched()) { // not among the matches
        pendingSelect_.clear();
        return;
    }
    // not fetched yet: the next pages, until it comes or none is left
    pendingSelect_ = id;
    model_.fetchMore({}); // nothing while a page is on its way: its answer comes back here
}

void ResultsPage::WithRecord(const QString& id, std::function<void(const ResultRecord&)> use) {
    Post([this, id, use = std::move(use)](ResultsDb& db) {
        std::optional<ResultRecord> r = db.Find(id);
        QMetaObject::invokeMethod(
            &context_,
            [this, id, r = std::move(r), use] {
                if (!r) {
                    ShowProblem(QStringLiteral("The record %1 is not in the database any more.").arg(id));
                    return;
                }
                Guarded(dialogs_, [&] { use(*r); });
            },
            Qt::QueuedConnection);
    });
}

void ResultsPage::OpenRecord(const QString& id) {
    WithRecord(id, [this](const ResultRecord& r) {
        if (r.Spectrum.isEmpty()) {
            dialogs_.MessageDlg(QStringLiteral("The record of %1 holds no spectrum.").arg(r.Sample),
                                MsgKind::Error, mbOK);
            return;
        }
        hooks_.OpenRecord(r.Spectrum, RecordSampleHeader(r));
    });
}

void ResultsPage::AddRecordToSet(const QString& id) {
    WithRecord(id, [this](const ResultRecord& r) {
        if (r.Spectrum.isEmpty()) {
            dialogs_.MessageDlg(QStringLiteral("The record of %1 holds no spectrum.").arg(r.Sample),
                                MsgKind::Error, mbOK);
            return;
        }
        const QString caption = r.Sample.isEmpty() ? RecordLocalTime(r.TimeMs) : r.Sample;
        hooks_.AddToSet(r.Spectrum, caption);
    });
}

void ResultsPage::DeleteRecord(const QString& id) {
    const int row = model_.RowOf(id);
    const ResultRecord* r = model_.Record(row);
    const QString what = r ? QStringLiteral("the record of sample \"%1\" of %2")
                                 .arg(r->Sample, ResultsCellText(*r, ResultsColumns()[0]))
                           : QStringLiteral("the record %1").arg(id);
    if (dialogs_.MessageDlg(QStringLiteral("Delete %1 from the results database?").arg(what),
                            MsgKind::Confirmation, mbYesNo) != ModalResult::mrYes)
        return;
    Post([this, id](ResultsDb& db) {
        const bool removed = db.Remove(id);
        QMetaObject::invokeMethod(
            &context_,
            [this, removed, id] {
                Requery();
                if (!removed)
                    c_.Status->setText(
                        QStringLiteral("The record %1 was not in the database any more.").arg(id));
            },
            Qt::QueuedConnection);
    });
}

void ResultsPage::ExportCsv() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Export CSV...");
    request.Filter = QStringLiteral("CSV (csv)|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    const auto answer = dialogs_.SaveFile(request);
    if (!answer) return;
    const QString name = answer->FileName;
    if (QFileInfo::exists(name) &&
        dialogs_.MessageDlg(QStringLiteral("Replace Existing File?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return;
    const ResultsFilter f = Filter();
    const ResultsOrder order = order_;
    Post([this, f, order, name](ResultsDb& db) {
        QSaveFile file(name);
        qint64 n = -1;
        QString problem;
        if (file.open(QIODevice::WriteOnly)) {
            n = WriteResultsCsv(db, f, order, file);
            if (!file.commit()) problem = name + ": " + file.errorString();
        } else {
            problem = name + ": " + file.errorString();
        }
        QMetaObject::invokeMethod(
            &context_,
            [this, n, name, problem] {
                if (!problem.isEmpty()) {
                    c_.Status->setText(problem);
                    dialogs_.MessageDlg(problem, MsgKind::Error, mbOK);
                    return;
                }
                c_.Status->setText(QStringLiteral("%1 records written to %2").arg(n).arg(name));
            },
            Qt::QueuedConnection);
    });
}

void ResultsPage::WaitIdle() {
    const QDeadlineTimer deadline(30000);
    do {
        if (typing_.isActive()) {
            typing_.stop();
            FilterChanged();
        }
        while (worker_->Busy() && !deadline.hasExpired())
            QThread::msleep(1);
        // the answers of the jobs just ended first: one processEvents() may serve another
        // event source and leave them queued
        QCoreApplication::sendPostedEvents(&context_);
        QCoreApplication::processEvents();
    } while ((worker_->Busy() || typing_.isActive()) && !deadline.hasExpired());
}
