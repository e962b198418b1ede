#pragma once
// The results database through Qt SQL: SQLite (WAL, so several programs
// write at once) or PostgreSQL. Opening creates the schema or migrates it;
// a schema newer than this program knows is refused and left as it is.
// Every value goes into the SQL as a bound parameter.

#include "results/resultpoint.h"
#include "results/resultrecord.h"
#include "results/resultslocation.h"
#include "results/resultstats.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The searches of `results query`, `stats` and `export`; empty parts match all.
struct ResultsFilter {
    QString Type{};
    std::optional<qint64> SinceMs{};        // time_ms >= SinceMs
    std::optional<qint64> UntilMs{};        // time_ms < UntilMs
    std::optional<RecordVerdict> Verdict{}; // the overall verdict (OverallVerdict)
    QString Operator{};
    QString Station{};
    QString SampleText{}; // the sample name contains it (case counts)
    QString Material{};
};

// ---- Results page: the order of a search ----
// The column a search is ordered by: "time", "verdict" (the overall verdict)
// or a key of RecordFields(); the record id orders equal values. Missing
// values come last either way.
struct ResultsOrder {
    QString Key = QStringLiteral("time");
    bool Descending = true;
};
// Whether a search can be ordered by that key (only these names reach the SQL).
bool IsResultsOrderKey(const QString& key);
// ---- end Results page ----

// The two tables of records: the results, and the local outbox of records
// waiting for a PostgreSQL server (in the SQLite file only).
enum class RecordTable { Records, Outbox };

// How long a database call may take: a server that stops answering, or a
// lock held elsewhere, ends the call with an error rather than never. A store
// that runs out of time keeps its record in the outbox, as when the server is away.
struct ResultsTimeLimits {
    int ConnectS = 10;        // PostgreSQL: reaching the server (libpq's connect_timeout)
    int StatementMs = 15000;  // PostgreSQL: one statement (statement_timeout)
    int LockMs = 10000;       // PostgreSQL: waiting for a lock another connection holds (lock_timeout)
    int SQLiteBusyMs = 30000; // SQLite: waiting for another writer of the file
};
// The limits of the connections opened from now on; tests shorten them.
ResultsTimeLimits ResultsTimeLimitsInUse();
void SetResultsTimeLimits(const ResultsTimeLimits& limits);

// What the outbox holds for one database.
struct OutboxSummary {
    qint64 Waiting = 0;   // records to deliver to it (with those queued without a database)
    qint64 SetAside = 0;  // records it refused for their content: not delivered again
    qint64 Elsewhere = 0; // records waiting for other databases
    QString Reason;       // why its records wait: the newest failure noted
};

class ResultsDb {
  public:
    static constexpr int kSchemaVersion = 4;
    // A PostgreSQL server stays at the last version that changed it: version
    // 4 changed the outbox of the station's SQLite file only, so stations
    // not yet upgraded go on storing to a server this program opened.
    static constexpr int kPostgresSchemaVersion = 3;
    // The version this program brings a new or older database to; a newer
    // one (up to kSchemaVersion) is used as it is.
    static int TargetSchemaVersion(bool postgres);
    // At most this many bytes of spectra go into one statement (one spectrum
    // at least): with PostgreSQL's driver they travel as text, twice as long.
    static constexpr qsizetype kSpectrumBytesPerStatement = 2 * 1024 * 1024;

    // Opens an SQLite file or connects to PostgreSQL. Throws ResultsError
    // with a message naming the database (ResultsUnreachable when the
    // server does not answer).
    explicit ResultsDb(const ResultsLocation& where);
    ~ResultsDb();
    ResultsDb(const ResultsDb&) = delete;
    ResultsDb& operator=(const ResultsDb&) = delete;

    const ResultsLocation& Location() const { return where_; }
    // Qt's name of the connection (QSqlDatabase::database), for bulk work of benchmarks.
    const QString& ConnectionName() const { return connection_; }

    // Stores the record; false when one of its id (or, when it has one, its
    // source hash) is there already, which leaves that one as it is.
    bool Insert(const ResultRecord& r, RecordTable table = RecordTable::Records);
    // Insert of each record, in order: for each whether it was stored (a
    // record whose id or source hash is there already, or earlier in the
    // batch, is not). A few multi-row statements store the whole batch; the
    // records and their spectra go in together or not at all.
    std::vector<bool> InsertAll(const std::vector<const ResultRecord*>& records,
                                RecordTable table = RecordTable::Records);
    // The record of that id, with its spectrum.
    std::optional<ResultRecord> Find(const QString& id, RecordTable table = RecordTable::Records);
    // Newest first, a page of `limit` records from `offset`, without spectra.
    std::vector<ResultRecord> Query(const ResultsFilter& f, int limit, qint64 offset = 0,
                                    RecordTable table = RecordTable::Records);
    qint64 Count(const ResultsFilter& f, RecordTable table = RecordTable::Records);
    // Removes the record; false when there was none.
    bool Remove(const QString& id, RecordTable table = RecordTable::Records);
    // The values of one quantity (a number field) in the matching records, missing ones left out.
    std::vector<double> Values(const ResultsFilter& f, const RecordField& quantity);
    // ComputeStats of Values: summed up by a PostgreSQL server (no values
    // fetched), computed from the values read out of SQLite.
    ResultStats Stats(const ResultsFilter& f, const RecordField& quantity, std::optional<ToleranceBand> band);
    // The newest non-missing value of a field among the matching records.
    std::optional<double> Newest(const ResultsFilter& f, const RecordField& field);

    // ---- Results page ----
    // A page of `limit` matching records from `offset` in that order, without spectra.
    std::vector<ResultRecord> Query(const ResultsFilter& f, const ResultsOrder& order, int limit,
                                    qint64 offset = 0);
    // Every matching record in that order, without spectra, read in one pass.
    void ForEach(const ResultsFilter& f, const ResultsOrder& order,
                 const std::function<void(const ResultRecord&)>& each);
    // The values of a number field in the matching records, oldest first
    // (then by id), missing ones left out.
    std::vector<ResultPoint> Points(const ResultsFilter& f, const RecordField& quantity);
    // The different non-empty texts of a text field, sorted, at most `limit`.
    QStringList Distinct(const RecordField& field, int limit = 1000);
    // ---- end Results page ----

    // ---- outbox ----
    // Each record of the outbox waits for one database, named by its URL
    // (without password); records queued before the outbox kept it have none
    // and go to the next PostgreSQL database stored to.
    // Keeps the record in the outbox for that database with the reason it
    // could not be stored there; set aside, it is not delivered again. False
    // when one of its id is there already (its reason is then updated).
    bool KeepInOutbox(const ResultRecord& r, const QString& target, const QString& reason, bool setAside);
    // The ids of at most `limit` records waiting for that database, oldest first.
    std::vector<QString> WaitingIds(const QString& target, int limit);
    // Notes why a waiting record was not delivered to that database; set aside,
    // it is not delivered again (and a record without a database gets that one).
    void NoteOutboxFailure(const QString& id, const QString& target, const QString& reason, bool setAside);
    OutboxSummary SummarizeOutbox(const QString& target);
    // ---- end outbox ----

    // Several writes as one: everything or nothing.
    void Begin();
    void Commit();
    void Rollback();

  private:
    void Open();
    void SetUpSchema();
    int SchemaVersion();
    bool TableExists(const QString& name);
    QSqlQuery Run(const QString& sql, const QVariantList& values = {});
    // Runs the statements inside the open transaction; where one fails, none of them counts.
    void RunOptional(const QStringList& statements);
    [[noreturn]] void Fail(const QString& what, const QSqlError& error);
    // The prepared "INSERT INTO table (columns) VALUES (...), ... ON CONFLICT
    // DO NOTHING" + tail of that many rows, kept for the next batch of that size.
    QSqlQuery& PreparedInsert(const QString& table, const QStringList& columns, qsizetype rows,
                              const QString& tail);

    ResultsLocation where_;
    QString connection_;
    QSqlDatabase db_;
    std::map<std::pair<QString, qsizetype>, QSqlQuery> inserts_; // by table and rows
    bool inTransaction_ = false;                                 // between Begin and Commit or Rollback
};
