#pragma once
// The insert of a record on PostgreSQL straight through libpq, on the Qt
// connection's own session (so inside its transaction), every value a binary
// parameter. Qt's driver sends a QByteArray as a hex text literal inside an
// EXECUTE statement: for a 50 kB spectrum that is 100 kB of text to build
// and for the server to parse, most of an insert's time.

#include "results/resultrecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;

class PgInsert {
  public:
    // Whether libpq is there to use: loaded by Qt's PostgreSQL driver.
    static bool Available();
    // Prepares one statement that inserts the record into `table` (ON
    // CONFLICT DO NOTHING), the columns being id, time_ms, those of
    // RecordFields(), verdict, source and source_hash in this order, and,
    // when it was stored and has one, its spectrum into `spectra`. Throws
    // ResultsError naming `url` when the connection is no PostgreSQL one or
    // the server refuses.
    PgInsert(const QSqlDatabase& db, const QString& table, const QString& spectra, const QStringList& columns,
             const QString& url);
    // Stores the record; false when one of its id or source hash is there.
    bool Run(const ResultRecord& r);
    // Stores the records with one exchange with the server (a pipeline,
    // where libpq has them); for each whether it was stored.
    std::vector<bool> RunAll(const std::vector<const ResultRecord*>& records);

  private:
    [[noreturn]] void Fail(const char* what) const;

    pg_conn* conn_ = nullptr;
    QByteArray name_; // the prepared statement's name on the server
    QString url_;
};
