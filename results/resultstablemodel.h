#pragma once
// The Results page's table: the matching records, fetched page by page as
// the view scrolls to them (canFetchMore / fetchMore), never all at once.
// The page runs the queries; the model holds the rows and asks for more.

#include "results/resultrecord.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class ResultsTableModel : public QAbstractTableModel {
  public:
    // The id of a row's record.
    static constexpr int kIdRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // Called for the next page from `offset` (rows held) while more are there.
    std::function<void(qint64 offset)> FetchPage;
    // Called for a header click: the column's order key and direction.
    std::function<void(const QString& key, bool descending)> SortBy;

    // A new search: its first page; `more` when further pages may follow.
    void Reset(std::vector<ResultRecord> rows, bool more);
    // The next page of the same search.
    void Append(std::vector<ResultRecord> rows, bool more);
    // The page asked for will not come (a newer search or an error).
    void FetchEnded() { fetching_ = false; }

    // Every row of the search is here.
    bool AllFetched() const { return !more_; }
    const ResultRecord* Record(int row) const;
    // The row of the record with that id; -1 when it is not fetched.
    int RowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    std::vector<ResultRecord> rows_;
    bool more_ = false;
    bool fetching_ = false;
};
