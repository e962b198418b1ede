/*
 * Keeps the rows fetched so far and serves them to the view, turning its scrolling into FetchPage
 * and its sort requests into SortBy. A search begins with Reset; fetchMore then asks for one page
 * at a time, and fetching_ holds back further requests until Append, Reset or FetchEnded clears
 * it. Columns and cell texts come from ResultsColumns() and ResultsCellText.
 */
#include "results/resultstablemodel.h"

#include "chart/pens.h"
#include "quality/verdict.h"
#include "results/resultsview.h"

#include <QColor>

void ResultsTableModel::Reset(std::vector<ResultRecord> rows, bool more) {
    beginResetModel();
    rows_ = std::move(rows);
    more_ = more;
    fetching_ = false;
    endResetModel();
}

void ResultsTableModel::Append(std::vector<ResultRecord> rows, bool more) {
    // Both flags are set before the empty check, so an empty last page still ends the fetching.
    fetching_ = false;
    more_ = more;
    if (rows.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: 200 rows held and 50 new ones announce rows 200 to 249.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (ResultRecord& r : rows)
        rows_.push_back(std::move(r));
    endInsertRows();
}

const ResultRecord* ResultsTableModel::Record(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(row)] : nullptr;
}

int ResultsTableModel::RowOf(const QString& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id == id) return static_cast<int>(i);
    return -1;
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ResultsColumns().size());
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which Record gives null.
    const ResultRecord* r = Record(index.row());
    if (!r || index.column() < 0 || index.column() >= columnCount()) return {};
    const ResultsColumn& column = ResultsColumns()[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return ResultsCellText(*r, column);
    case Qt::TextAlignmentRole:
        // Decimals of 0 still mean a number, so only -1 leaves the default alignment.
        return column.Decimals >= 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole: {
        if (index.column() != ResultsVerdictColumn()) return {};
        // the colours of the verdict labels
        const std::optional<RecordVerdict> v = OverallVerdict(*r);
        if (!v) return {};
        return ToQColor(VerdictColor(*v == RecordVerdict::OK ? Verdict::OK : Verdict::Defect));
    }
    case kIdRole:
        return r->Id;
    default:
        return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(ResultsColumns()[static_cast<size_t>(section)].Title);
}

bool ResultsTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && more_ && !fetching_;
}

void ResultsTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || !FetchPage) return;
    // Set before the call, so that an answer given inside it can clear the flag.
    fetching_ = true;
    FetchPage(static_cast<qint64>(rows_.size()));
}

void ResultsTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || !SortBy) return;
    // The rows held may be only part of the search, so they are not reordered here; the order goes
    // out as a key.
    SortBy(QString::fromLatin1(ResultsColumns()[static_cast<size_t>(column)].Key),
           order == Qt::DescendingOrder);
}
