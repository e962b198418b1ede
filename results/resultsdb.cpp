#include "results/resultsdb.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// A number that is not there goes in as NULL of its type.
QVariant Bound(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}
QVariant Bound(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}
QVariant Bound(const std::optional<RecordVerdict>& v) {
    return v ? QVariant(VerdictName(*v)) : QVariant(QMetaType::fromType<QString>());
}
QVariant Bound(const QString& v) {
    return v.isNull() ? QString("") : v; // a text is stored as it is, an empty one as ''
}

void Read(const QVariant& v, QString& out) {
    out = v.toString();
}
void Read(const QVariant& v, std::optional<double>& out) {
    out = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
void Read(const QVariant& v, std::optional<int>& out) {
    out = v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}
void Read(const QVariant& v, std::optional<RecordVerdict>& out) {
    out = v.isNull() ? std::nullopt : VerdictFromName(v.toString());
}

const char* TableName(RecordTable t) {
    return t == RecordTable::Records ? "records" : "outbox";
}

// The spectra of a table's records, by their id (from schema version 2 on).
const char* SpectrumTable(RecordTable t) {
    return t == RecordTable::Records ? "record_spectra" : "outbox_spectra";
}

// The columns every query reads, in order: id, time, the fields.
QString Columns(bool withSpectrum) {
    QStringList names{"id", "time_ms"};
    for (const RecordField& f : RecordFields())
        names << ColumnName(f);
    names << "source"
          << "source_hash";
    if (withSpectrum) names << "spectrum";
    return names.join(", ");
}

ResultRecord ReadRecord(const QSqlQuery& q, bool withSpectrum) {
    ResultRecord r;
    int i = 0;
    r.Id = q.value(i++).toString();
    r.TimeMs = q.value(i++).toLongLong();
    for (const RecordField& f : RecordFields()) {
        const QVariant v = q.value(i++);
        std::visit([&](auto member) { Read(v, r.*member); }, f.Member);
    }
    r.Source = q.value(i++).toString();
    r.SourceHash = q.value(i++).toString();
    if (withSpectrum) r.Spectrum = q.value(i++).toByteArray();
    return r;
}

// The columns an insert fills in the table of records, in the order of their values.
QStringList InsertColumns() {
    QStringList names{"id", "time_ms"};
    for (const RecordField& f : RecordFields())
        names << ColumnName(f);
    return names << "verdict"
                 << "source"
                 << "source_hash";
}

// Binds a record's values, in the order of InsertColumns, from position i on.
void BindRecord(QSqlQuery& q, int& i, const ResultRecord& r) {
    q.bindValue(i++, r.Id);
    q.bindValue(i++, r.TimeMs);
    for (const RecordField& f : RecordFields())
        std::visit([&](auto member) { q.bindValue(i++, Bound(r.*member)); }, f.Member);
    q.bindValue(i++, Bound(OverallVerdict(r)));
    q.bindValue(i++, Bound(r.Source));
    q.bindValue(i++,
                r.SourceHash.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(r.SourceHash));
}

// The values one statement may bind: SQLite's SQLITE_MAX_VARIABLE_NUMBER,
// PostgreSQL's limit of the parameters of a statement.
qsizetype MaxBoundValues(bool postgres) {
    return postgres ? 65535 : 32766;
}

// Prepared inserts kept per connection (tables and batch sizes).
constexpr std::size_t kPreparedInsertsMax = 16;

// ---- sample text search ----
// The sample name contains the text, case counting, every character taken
// literally. Texts of three characters or more are looked up in a trigram
// index of the records' names (SQLite: the FTS5 table records_sample_text;
// PostgreSQL: a pg_trgm GIN index, where the server has the extension),
// shorter ones and the outbox's are searched row by row.
QString SampleCondition(const QString& text, bool postgres, RecordTable table, QVariantList& values) {
    const QString plain = postgres ? "strpos(sample, ?) > 0" : "instr(sample, ?) > 0";
    if (table != RecordTable::Records || text.toUcs4().size() < 3) {
        values << text;
        return plain;
    }
    if (postgres) {
        // LIKE is what the index serves; '!' escapes the pattern's own characters
        QString pattern = text;
        pattern.replace('!', "!!").replace('%', "!%").replace('_', "!_");
        values << "%" + pattern + "%";
        return "sample LIKE ? ESCAPE '!'";
    }
    // one FTS5 phrase (quotes doubled): the trigrams in a row, i.e. the text
    // itself; instr keeps exactly the names that hold it
    QString phrase = text;
    phrase.replace('"', "\"\"");
    values << "\"" + phrase + "\"" << text;
    return "rowid IN (SELECT rowid FROM records_sample_text WHERE records_sample_text MATCH ?) AND " + plain;
}

// The statements that keep the trigram index of the sample names (schema version 3).
QStringList SampleIndexSql(bool postgres) {
    if (postgres) // run where the extension can be made; otherwise the search reads the table
        return {"CREATE EXTENSION IF NOT EXISTS pg_trgm",
                "CREATE INDEX records_sample_trgm ON records USING gin (sample gin_trgm_ops)"};
    // an external-content table: the names stay in records, the triggers keep the index
    return {
        "CREATE VIRTUAL TABLE records_sample_text USING fts5(sample, content='records', "
        "content_rowid='rowid', "
        "tokenize='trigram case_sensitive 1')",
        "CREATE TRIGGER records_sample_insert AFTER INSERT ON records BEGIN "
        "INSERT INTO records_sample_text (rowid, sample) VALUES (new.rowid, new.sample); END",
        "CREATE TRIGGER records_sample_delete AFTER DELETE ON records BEGIN "
        "INSERT INTO records_sample_text (records_sample_text, rowid, sample) VALUES ('delete', old.rowid, "
        "old.sample); "
        "END",
        "CREATE TRIGGER records_sample_update AFTER UPDATE OF sample ON records BEGIN "
        "INSERT INTO records_sample_text (records_sample_text, rowid, sample) VALUES ('delete', old.rowid, "
        "old.sample); "
        "INSERT INTO records_sample_text (rowid, sample) VALUES (new.rowid, new.sample); END",
        "INSERT INTO records_sample_text (records_sample_text) VALUES ('rebuild')",
    };
}
// ---- end sample text search ----

// The WHERE part of a search and its values.
QString Where(const ResultsFilter& f, bool postgres, QVariantList& values,
              RecordTable table = RecordTable::Records) {
    QStringList parts;
    const auto add = [&](const QString& sql, const QVariant& v) {
        parts << sql;
        values << v;
    };
    if (!f.Type.isEmpty()) add("type = ?", f.Type);
    if (f.SinceMs) add("time_ms >= ?", *f.SinceMs);
    if (f.UntilMs) add("time_ms < ?", *f.UntilMs);
    if (f.Verdict) add("verdict = ?", VerdictName(*f.Verdict));
    if (!f.Operator.isEmpty()) add("operator = ?", f.Operator);
    if (!f.Station.isEmpty()) add("station = ?", f.Station);
    if (!f.SampleText.isEmpty()) parts << SampleCondition(f.SampleText, postgres, table, values);
    if (!f.Material.isEmpty()) add("material = ?", f.Material);
    return parts.isEmpty() ? QString() : " WHERE " + parts.join(" AND ");
}

// A table of records as version 0 made it. Written out, not derived from
// RecordFields(): a field added later comes with a step of its own, and a
// new database goes through the same steps as an old one.
QString CreateTableV0(const QString& name, bool postgres) {
    return "CREATE TABLE " + name +
           " (id TEXT PRIMARY KEY, time_ms BIGINT NOT NULL, station TEXT, operator TEXT, material TEXT, "
           "sample TEXT, notes TEXT, type TEXT, c_nominal_nf DOUBLE PRECISION, c_tolerance_nf DOUBLE "
           "PRECISION, tan_delta_nominal_e4 DOUBLE PRECISION, tan_delta_tolerance_e4 DOUBLE PRECISION, "
           "keff_nominal_percent DOUBLE PRECISION, keff_tolerance_percent DOUBLE PRECISION, mode TEXT, "
           "shape TEXT, distance_mm DOUBLE PRECISION, area_mm2 DOUBLE PRECISION, spot_khz DOUBLE PRECISION, "
           "c_nf DOUBLE PRECISION, tan_delta_e4 DOUBLE PRECISION, eps_rel DOUBLE PRECISION, fmin_khz DOUBLE "
           "PRECISION, fmax_khz DOUBLE PRECISION, zmin_ohm DOUBLE PRECISION, keff_percent DOUBLE PRECISION, "
           "kmode_percent DOUBLE PRECISION, qmech DOUBLE PRECISION, verdict_c TEXT, verdict_tan_delta TEXT, "
           "verdict_keff TEXT, averaging INTEGER, osc_level_v DOUBLE PRECISION, bias_v DOUBLE PRECISION, "
           "fit_r1_ohm DOUBLE PRECISION, fit_l1_h DOUBLE PRECISION, fit_c1_f DOUBLE PRECISION, fit_c0_f "
           "DOUBLE PRECISION, fit_fs_khz DOUBLE PRECISION, fit_fp_khz DOUBLE PRECISION, verdict TEXT, source "
           "TEXT, source_hash TEXT UNIQUE, spectrum " +
           (postgres ? "BYTEA" : "BLOB") + ")";
}

// Schema steps: step i takes the schema from version i to i + 1.
QStringList SchemaStep(int from, bool postgres) {
    if (from == 0)
        return {
            "CREATE TABLE schema_version (version INTEGER NOT NULL)",
            "INSERT INTO schema_version (version) VALUES (0)",
            CreateTableV0("records", postgres),
            CreateTableV0("outbox", postgres),
            "CREATE INDEX records_time ON records (time_ms)",
            // covers the statistics of a type (and time range): no table reads
            "CREATE INDEX records_type_time ON records (type, time_ms, keff_percent, c_nf, tan_delta_e4, "
            "eps_rel, "
            "fmin_khz, fmax_khz, kmode_percent, qmech)",
            "CREATE INDEX records_type_verdict_time ON records (type, verdict, time_ms)",
            "CREATE INDEX records_operator_time ON records (operator, time_ms)",
            "CREATE INDEX records_station_time ON records (station, time_ms)",
            "CREATE INDEX records_sample ON records (sample)",
        };
    if (from == 1) {
        // The spectra move into tables of their own: a search that reads
        // records then reads rows of some 500 bytes, not of 50 kB. A record's
        // spectrum goes when the record goes.
        QStringList sql;
        for (const RecordTable t : {RecordTable::Records, RecordTable::Outbox}) {
            const QString records = TableName(t), spectra = SpectrumTable(t);
            sql << QString(
                       "CREATE TABLE %1 (record_id TEXT PRIMARY KEY REFERENCES %2 (id) ON DELETE CASCADE, "
                       "spectrum %3 NOT NULL)")
                       .arg(spectra, records, postgres ? "BYTEA" : "BLOB");
            // Binary doubles do not compress: PostgreSQL would try on every
            // insert (half of the server's time) and then store them as they are.
            if (postgres) sql << "ALTER TABLE " + spectra + " ALTER COLUMN spectrum SET STORAGE EXTERNAL";
            sql << QString("INSERT INTO %1 (record_id, spectrum) SELECT id, spectrum FROM %2 "
                           "WHERE length(spectrum) > 0")
                       .arg(spectra, records)
                << "ALTER TABLE " + records + " DROP COLUMN spectrum";
        }
        // the Results page's material filter and its list of materials
        sql << "CREATE INDEX records_material_time ON records (material, time_ms)";
        return sql;
    }
    // the sample text search through trigrams (PostgreSQL: OptionalSchemaStep)
    if (from == 2 && !postgres) return SampleIndexSql(false);
    // Each waiting record names the database it waits for, why it waits
    // (the newest failure and its time) and whether the server refused it
    // for its content, which sets it aside. Records from before have none:
    // they go to the next PostgreSQL database stored to. The outbox is the
    // station's SQLite file's: a server has nothing to change (see
    // ResultsDb::TargetSchemaVersion).
    if (from == 3 && !postgres)
        return {
            "ALTER TABLE outbox ADD COLUMN target TEXT",
            "ALTER TABLE outbox ADD COLUMN reason TEXT",
            "ALTER TABLE outbox ADD COLUMN failed_ms BIGINT",
            "ALTER TABLE outbox ADD COLUMN set_aside INTEGER NOT NULL DEFAULT 0",
        };
    return {};
}

// Statements of a step that may fail together without failing the step
// (a PostgreSQL extension the server lacks or the user may not create).
QStringList OptionalSchemaStep(int from, bool postgres) {
    if (from == 2 && postgres) return SampleIndexSql(true);
    return {};
}

// What the statement carried was refused (PostgreSQL's SQLSTATE): a data
// exception (class 22: a character the encoding lacks, a value out of
// range), an integrity constraint (class 23), or a value beyond a limit of
// the server (54000: an index entry too long). Anything else (a connection
// lost, a missing right, a read-only database, a time-out) is no fault of it.
bool IsDataError(const QString& sqlState) {
    return sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23")) ||
           sqlState == QLatin1String("54000");
}

std::mutex& TimeLimitsMutex() {
    static std::mutex m;
    return m;
}

ResultsTimeLimits& TimeLimits() {
    static ResultsTimeLimits limits;
    return limits;
}

} // namespace

ResultsTimeLimits ResultsTimeLimitsInUse() {
    const std::lock_guard lock(TimeLimitsMutex());
    return TimeLimits();
}

void SetResultsTimeLimits(const ResultsTimeLimits& limits) {
    const std::lock_guard lock(TimeLimitsMutex());
    TimeLimits() = limits;
}

ResultsDb::ResultsDb(const ResultsLocation& where) : where_(where) {
    static std::atomic<int> counter{0};
    connection_ = QString("quarvex-results-%1").arg(++counter);
    try {
        Open();
        SetUpSchema();
    } catch (...) {
        inserts_.clear();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

ResultsDb::~ResultsDb() {
    inserts_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

void ResultsDb::Fail(const QString& what, const QSqlError& error) {
    QString reason = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    if (where_.Kind == ResultsLocation::PostgreSQL) {
        // the server's first line, without its severity and the statement it quotes, and the SQLSTATE
        reason = reason.section(u'\n', 0, 0).trimmed();
        for (const char* severity : {"ERROR:", "FATAL:"})
            if (reason.startsWith(QLatin1String(severity))) reason = reason.mid(qstrlen(severity)).trimmed();
        if (!error.nativeErrorCode().isEmpty()) reason += " (SQLSTATE " + error.nativeErrorCode() + ")";
    }
    const QString message = QString("%1 (results database %2): %3").arg(what, where_.Url(), reason);
    if (where_.Kind == ResultsLocation::PostgreSQL && IsDataError(error.nativeErrorCode()))
        throw ResultsRefused(message);
    throw ResultsError(message);
}

void ResultsDb::Open() {
    const bool postgres = where_.Kind == ResultsLocation::PostgreSQL;
    if (!QSqlDatabase::isDriverAvailable(postgres ? "QPSQL" : "QSQLITE"))
        throw ResultsError(
            QString("Qt's %1 driver is not installed (package %2)")
                .arg(postgres ? "PostgreSQL" : "SQLite", postgres ? "libqt6sql6-psql" : "libqt6sql6-sqlite"));
    db_ = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", connection_);
    const ResultsTimeLimits limits = ResultsTimeLimitsInUse();
    if (postgres) {
        db_.setHostName(where_.Host);
        db_.setPort(where_.Port);
        db_.setUserName(where_.User);
        db_.setDatabaseName(where_.Database);
        db_.setConnectOptions(QString("connect_timeout=%1").arg(limits.ConnectS));
        if (!where_.Password.isEmpty()) db_.setPassword(where_.Password);
        if (!db_.open() && db_.lastError().databaseText().contains(QLatin1String("no password supplied")))
            throw ResultsPasswordNeeded("the results database " + where_.Url() + " asks for a password");
        if (!db_.isOpen())
            throw ResultsUnreachable(
                QString("cannot reach the results database %1: %2")
                    .arg(where_.Url(), db_.lastError().databaseText().trimmed().section('\n', 0, 0)));
        // The searches read index ranges of at most some 10^5 entries: starting
        // parallel workers for them costs more than it saves (a statistics
        // query took 100 ms with them, 25 ms without).
        Run("SET max_parallel_workers_per_gather = 0");
        // A server that stops answering midway, or a lock held elsewhere,
        // ends the statement rather than the program's patience.
        Run("SELECT set_config('statement_timeout', ?, false), set_config('lock_timeout', ?, false)",
            {QString::number(limits.StatementMs), QString::number(limits.LockMs)});
        return;
    }
    const QFileInfo file(where_.Path);
    if (!file.exists()) {
        // the program's own folder is made; a folder named in a URL must be
        // there already (a mistyped one gets no new folders and database)
        const bool own = file.absoluteFilePath() == QFileInfo(DefaultResultsPath()).absoluteFilePath();
        if (!file.dir().exists() && !own)
            throw ResultsError("the folder " + file.absolutePath() + " of the results database " +
                               where_.Url() + " does not exist");
        if (!QDir().mkpath(file.absolutePath()))
            throw ResultsError("cannot make the folder " + file.absolutePath() + " for the results database");
    }
    db_.setDatabaseName(where_.Path);
    // another writer holds the file for a moment only: wait for it
    db_.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(limits.SQLiteBusyMs));
    if (!db_.open()) Fail("cannot open", db_.lastError());
    // a record's spectrum goes with it (ON DELETE CASCADE); SQLite asks for this on each connection
    Run("PRAGMA foreign_keys=ON");
}

QSqlQuery ResultsDb::Run(const QString& sql, const QVariantList& values) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (values.isEmpty()) { // statements without values; PostgreSQL prepares no DDL
        if (!q.exec(sql)) Fail("cannot use", q.lastError());
        return q;
    }
    if (!q.prepare(sql)) Fail("cannot use", q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) Fail("cannot use", q.lastError());
    return q;
}

bool ResultsDb::TableExists(const QString& name) {
    const bool postgres = where_.Kind == ResultsLocation::PostgreSQL;
    QSqlQuery q =
        Run(postgres ? "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                       "AND table_name = ?"
                     : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
            {name});
    return q.next();
}

int ResultsDb::TargetSchemaVersion(bool postgres) {
    return postgres ? kPostgresSchemaVersion : kSchemaVersion;
}

int ResultsDb::SchemaVersion() {
    if (!TableExists("schema_version")) return 0;
    QSqlQuery q = Run("SELECT MAX(version) FROM schema_version");
    return q.next() ? q.value(0).toInt() : 0;
}

void ResultsDb::SetUpSchema() {
    const bool postgres = where_.Kind == ResultsLocation::PostgreSQL;
    const auto refuseNewer = [this](int version) {
        if (version > kSchemaVersion)
            throw ResultsError(
                QString("the results database %1 has schema version %2, newer than this program "
                        "knows (%3); it is left unchanged: use a newer Quarvex")
                    .arg(where_.Url())
                    .arg(version)
                    .arg(kSchemaVersion));
    };
    // Reading first: a newer or damaged database is left exactly as it is.
    int version = SchemaVersion();
    refuseNewer(version);
    // another program's SQLite file gets no tables of ours, nor WAL mode
    if (!postgres && version == 0) {
        QSqlQuery q = Run("SELECT COUNT(*) FROM sqlite_master");
        if (q.next() && q.value(0).toInt() > 0)
            throw ResultsError("the file " + where_.Path +
                               " holds tables of another program, not a Quarvex results database; it is "
                               "left unchanged");
    }
    if (!postgres) {
        // A new file gets pages of 16 kB: a spectrum of some 50 kB then
        // takes a quarter of the pages, writes and reads of 4 kB ones, and
        // the import of many files spends less in the kernel. Only a wish:
        // while another program creates the file it answers "locked" at
        // once (no busy wait), and the file gets that program's pages.
        if (version == 0) QSqlQuery(db_).exec("PRAGMA page_size=16384");
        // Switching a new file needs it alone for a moment: while another
        // program creates it, SQLite answers "locked" at once, without the
        // busy wait. Tried again for as long as the busy wait would wait.
        QSqlQuery wal(db_);
        const QDeadlineTimer deadline(ResultsTimeLimitsInUse().SQLiteBusyMs);
        while (!wal.exec("PRAGMA journal_mode=WAL")) {
            if (deadline.hasExpired() || !wal.lastError().databaseText().contains(QLatin1String("locked")))
                Fail("cannot use", wal.lastError());
            QThread::msleep(10);
        }
        if (!wal.next() || wal.value(0).toString().compare("wal", Qt::CaseInsensitive) != 0)
            throw ResultsError("cannot switch the results database " + where_.Url() + " to WAL mode");
        // In WAL mode a commit then waits for no disk flush; a crash of the
        // program loses nothing, a power cut at most the last commits.
        Run("PRAGMA synchronous=NORMAL");
        // index pages of a large file stay in memory between inserts
        Run("PRAGMA cache_size=-32768");
        // An insert's statement journal (its trigger and its spectrum touch
        // several tables) stays in memory: on disk, with 16 kB pages, it
        // spilled into a temporary file, written page by page on every insert.
        Run("PRAGMA temp_store=MEMORY");
    }
    const int target = TargetSchemaVersion(postgres);
    if (version >= target) return;
    // One program at a time creates or migrates.
    if (postgres) {
        Begin();
        Run("SELECT pg_advisory_xact_lock(4294701)");
        // a migration moves every record at most once: it may take longer than a statement may
        Run("SELECT set_config('statement_timeout', '0', true)");
    } else {
        Run("BEGIN IMMEDIATE");
    }
    try {
        version = SchemaVersion();
        refuseNewer(version);
        if (version >= target) { // another program did it meanwhile
            postgres ? Commit() : void(Run("COMMIT"));
            return;
        }
        for (; version < target; ++version) {
            for (const QString& sql : SchemaStep(version, postgres))
                Run(sql);
            RunOptional(OptionalSchemaStep(version, postgres));
        }
        Run("UPDATE schema_version SET version = ?", {target});
        postgres ? Commit() : void(Run("COMMIT"));
    } catch (...) {
        postgres ? Rollback() : void(QSqlQuery(db_).exec("ROLLBACK"));
        throw;
    }
}

void ResultsDb::RunOptional(const QStringList& statements) {
    if (statements.isEmpty()) return;
    // a savepoint: a failed statement would otherwise end the whole transaction
    Run("SAVEPOINT optional_step");
    try {
        for (const QString& sql : statements)
            Run(sql);
        Run("RELEASE SAVEPOINT optional_step");
    } catch (const ResultsError&) {
        Run("ROLLBACK TO SAVEPOINT optional_step");
        Run("RELEASE SAVEPOINT optional_step");
    }
}

void ResultsDb::Begin() {
    if (where_.Kind == ResultsLocation::SQLite) {
        // Writing from the start: a transaction that reads first (as the
        // trigram index does for its settings) and then writes gets "locked"
        // at once, without the busy wait, when another program wrote meanwhile.
        QSqlQuery q(db_);
        if (!q.exec("BEGIN IMMEDIATE")) Fail("cannot start a transaction", q.lastError());
        inTransaction_ = true;
        return;
    }
    if (!db_.transaction()) Fail("cannot start a transaction", db_.lastError());
    inTransaction_ = true;
}

void ResultsDb::Commit() {
    inTransaction_ = false;
    if (!db_.commit()) Fail("cannot store", db_.lastError());
}

void ResultsDb::Rollback() {
    inTransaction_ = false;
    db_.rollback();
}

QSqlQuery& ResultsDb::PreparedInsert(const QString& table, const QStringList& columns, qsizetype rows,
                                     const QString& tail) {
    const auto key = std::make_pair(table, rows);
    if (const auto it = inserts_.find(key); it != inserts_.end()) return it->second;
    // a batch has one or two sizes; spectra chunked by their bytes have a few more
    if (inserts_.size() >= kPreparedInsertsMax) inserts_.clear();
    QSqlQuery& q = inserts_.try_emplace(key, db_).first->second;
    const QString row = "(?" + QString(", ?").repeated(columns.size() - 1) + ")";
    if (!q.prepare(QString("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT DO NOTHING%4")
                       .arg(table, columns.join(", "), QStringList(rows, row).join(", "), tail))) {
        const QSqlError error = q.lastError();
        inserts_.erase(key);
        Fail("cannot use", error);
    }
    return q;
}

bool ResultsDb::Insert(const ResultRecord& r, RecordTable table) {
    return InsertAll({&r}, table).front();
}

std::vector<bool> ResultsDb::InsertAll(const std::vector<const ResultRecord*>& records, RecordTable table) {
    const qsizetype n = static_cast<qsizetype>(records.size());
    std::vector<bool> added(records.size(), false);
    if (n == 0) return added;
    const qsizetype maxValues = MaxBoundValues(where_.Kind == ResultsLocation::PostgreSQL);
    const QStringList columns = InsertColumns();
    const qsizetype rowsPerStatement = maxValues / columns.size();
    const bool anySpectrum = std::any_of(records.begin(), records.end(),
                                         [](const ResultRecord* r) { return !r->Spectrum.isEmpty(); });
    // the records and their spectra are stored together or not at all
    const bool own = !inTransaction_ && (anySpectrum || n > rowsPerStatement);
    if (own) Begin();
    try {
        for (qsizetype from = 0; from < n; from += rowsPerStatement) {
            const qsizetype rows = std::min(rowsPerStatement, n - from);
            QSqlQuery& q = PreparedInsert(TableName(table), columns, rows, " RETURNING id, source_hash");
            int i = 0;
            for (qsizetype k = from; k < from + rows; ++k)
                BindRecord(q, i, *records[k]);
            if (!q.exec()) Fail("cannot use", q.lastError());
            // Each returned row is a stored record, named by its id and source
            // hash. Records alike in both share their fate (a later one meets
            // the first, or what refused the first), so the first is the stored one.
            QHash<QString, std::vector<qsizetype>> byId;
            for (qsizetype k = from; k < from + rows; ++k)
                byId[records[k]->Id].push_back(k);
            while (q.next()) {
                const QString hash = q.value(1).toString();
                for (const qsizetype k : byId.value(q.value(0).toString()))
                    if (!added[k] && records[k]->SourceHash == hash) {
                        added[k] = true;
                        break;
                    }
            }
            q.finish();
        }
        std::vector<const ResultRecord*> spectra;
        for (qsizetype k = 0; k < n; ++k)
            if (added[k] && !records[k]->Spectrum.isEmpty()) spectra.push_back(records[k]);
        const qsizetype spectraPerStatement = maxValues / 2;
        for (std::size_t from = 0; from < spectra.size();) {
            std::size_t to = from + 1;
            qsizetype bytes = spectra[from]->Spectrum.size();
            while (to < spectra.size() && static_cast<qsizetype>(to - from) < spectraPerStatement &&
                   bytes + spectra[to]->Spectrum.size() <= kSpectrumBytesPerStatement)
                bytes += spectra[to++]->Spectrum.size();
            QSqlQuery& s = PreparedInsert(SpectrumTable(table), {"record_id", "spectrum"},
                                          static_cast<qsizetype>(to - from), {});
            int i = 0;
            for (; from < to; ++from) {
                s.bindValue(i++, spectra[from]->Id);
                s.bindValue(i++, spectra[from]->Spectrum);
            }
            if (!s.exec()) Fail("cannot use", s.lastError());
            s.finish();
        }
        if (own) Commit();
    } catch (...) {
        if (own) Rollback();
        throw;
    }
    return added;
}

std::optional<ResultRecord> ResultsDb::Find(const QString& id, RecordTable table) {
    QSqlQuery q = Run(QString("SELECT %1 FROM %2 LEFT JOIN %3 ON record_id = id WHERE id = ?")
                          .arg(Columns(true), TableName(table), SpectrumTable(table)),
                      {id});
    if (!q.next()) return std::nullopt;
    return ReadRecord(q, true);
}

std::vector<ResultRecord> ResultsDb::Query(const ResultsFilter& f, int limit, qint64 offset,
                                           RecordTable table) {
    QVariantList values;
    const QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values, table);
    values << limit << offset;
    QSqlQuery q = Run(QString("SELECT %1 FROM %2%3 ORDER BY time_ms DESC, id LIMIT ? OFFSET ?")
                          .arg(Columns(false), TableName(table), where),
                      values);
    std::vector<ResultRecord> records;
    while (q.next())
        records.push_back(ReadRecord(q, false));
    return records;
}

qint64 ResultsDb::Count(const ResultsFilter& f, RecordTable table) {
    QVariantList values;
    const QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values, table);
    QSqlQuery q = Run(QString("SELECT COUNT(*) FROM %1%2").arg(TableName(table), where), values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool ResultsDb::Remove(const QString& id, RecordTable table) {
    return Run(QString("DELETE FROM %1 WHERE id = ?").arg(TableName(table)), {id}).numRowsAffected() == 1;
}

std::vector<double> ResultsDb::Values(const ResultsFilter& f, const RecordField& quantity) {
    QVariantList values;
    QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    const QString column = ColumnName(quantity);
    where += (where.isEmpty() ? " WHERE " : " AND ") + column + " IS NOT NULL";
    QSqlQuery q = Run(QString("SELECT %1 FROM records%2").arg(column, where), values);
    std::vector<double> out;
    while (q.next())
        out.push_back(q.value(0).toDouble());
    return out;
}

std::optional<double> ResultsDb::Newest(const ResultsFilter& f, const RecordField& field) {
    QVariantList values;
    QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    const QString column = ColumnName(field);
    where += (where.isEmpty() ? " WHERE " : " AND ") + column + " IS NOT NULL";
    QSqlQuery q =
        Run(QString("SELECT %1 FROM records%2 ORDER BY time_ms DESC LIMIT 1").arg(column, where), values);
    if (!q.next()) return std::nullopt;
    return q.value(0).toDouble();
}

ResultStats ResultsDb::Stats(const ResultsFilter& f, const RecordField& quantity,
                             std::optional<ToleranceBand> band) {
    // SQLite runs in this process, and its aggregate steps cost more than
    // reading the values out: 10^5 values summed by six aggregates took 55 ms,
    // read and summed here 34 ms. A server sums them where they are.
    if (where_.Kind != ResultsLocation::PostgreSQL) return ComputeStats(Values(f, quantity), band);
    QVariantList values;
    QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    const QString x = ColumnName(quantity);
    where += (where.isEmpty() ? " WHERE " : " AND ") + x + " IS NOT NULL";
    ResultStats s;
    // Sums of the values less one of them (k), so that a large mean beside a
    // small spread loses no digits; one pass over the covering index.
    double k = 0;
    {
        QSqlQuery q = Run(QString("SELECT %1 FROM records%2 LIMIT 1").arg(x, where), values);
        if (!q.next()) return s;
        k = q.value(0).toDouble();
    }
    const double lower = band ? band->Nominal - band->Tolerance : 0;
    const double upper = band ? band->Nominal + band->Tolerance : 0;
    QSqlQuery q = Run(QString("SELECT COUNT(%1), MIN(%1), MAX(%1), SUM(%1 - ?), SUM((%1 - ?) * (%1 - ?)), "
                              "SUM(CASE WHEN %1 <= ? OR %1 >= ? THEN 1 ELSE 0 END) FROM records%2")
                          .arg(x, where),
                      QVariantList{k, k, k, lower, upper} + values);
    if (!q.next() || q.value(0).toLongLong() == 0) return s;
    s.N = q.value(0).toLongLong();
    const double n = static_cast<double>(s.N);
    s.Min = q.value(1).toDouble();
    s.Max = q.value(2).toDouble();
    const double shifted = q.value(3).toDouble();
    s.Mean = k + shifted / n;
    if (s.N > 1) s.Sd = std::sqrt(std::max(0.0, (q.value(4).toDouble() - shifted * shifted / n) / (n - 1)));
    if (!band) return s;
    s.OutShare = q.value(5).toDouble() / n;
    AddCapability(s, *band);
    return s;
}

// ---- Results page ----

namespace {

// The SQL column of an order key; only names from the fixed list get here.
QString OrderColumn(const QString& key) {
    if (key == QLatin1String("time")) return QStringLiteral("time_ms");
    if (key == QLatin1String("verdict")) return QStringLiteral("verdict");
    const RecordField* f = FindRecordField(key);
    return f ? ColumnName(*f) : QString();
}

QString OrderBy(const ResultsOrder& order) {
    const QString column = OrderColumn(order.Key);
    if (column.isEmpty()) throw ResultsError("the results cannot be ordered by " + order.Key);
    const QString direction = order.Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    return " ORDER BY " + column + direction + " NULLS LAST, id" + direction;
}

} // namespace

bool IsResultsOrderKey(const QString& key) {
    return !OrderColumn(key).isEmpty();
}

std::vector<ResultRecord> ResultsDb::Query(const ResultsFilter& f, const ResultsOrder& order, int limit,
                                           qint64 offset) {
    QVariantList values;
    const QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    values << limit << offset;
    QSqlQuery q =
        Run(QString("SELECT %1 FROM records%2%3 LIMIT ? OFFSET ?").arg(Columns(false), where, OrderBy(order)),
            values);
    std::vector<ResultRecord> records;
    while (q.next())
        records.push_back(ReadRecord(q, false));
    return records;
}

void ResultsDb::ForEach(const ResultsFilter& f, const ResultsOrder& order,
                        const std::function<void(const ResultRecord&)>& each) {
    QVariantList values;
    const QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    QSqlQuery q =
        Run(QString("SELECT %1 FROM records%2%3").arg(Columns(false), where, OrderBy(order)), values);
    while (q.next())
        each(ReadRecord(q, false));
}

std::vector<ResultPoint> ResultsDb::Points(const ResultsFilter& f, const RecordField& quantity) {
    QVariantList values;
    QString where = Where(f, where_.Kind == ResultsLocation::PostgreSQL, values);
    const QString column = ColumnName(quantity);
    where += (where.isEmpty() ? " WHERE " : " AND ") + column + " IS NOT NULL";
    QSqlQuery q =
        Run(QString("SELECT time_ms, %1, id FROM records%2 ORDER BY time_ms, id").arg(column, where), values);
    std::vector<ResultPoint> points;
    while (q.next())
        points.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toString()});
    return points;
}

QStringList ResultsDb::Distinct(const RecordField& field, int limit) {
    const QString column = ColumnName(field);
    QSqlQuery q = Run(
        QString("SELECT DISTINCT %1 FROM records WHERE %1 <> '' ORDER BY %1 LIMIT ?").arg(column), {limit});
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

// ---- outbox ----

bool ResultsDb::KeepInOutbox(const ResultRecord& r, const QString& target, const QString& reason,
                             bool setAside) {
    const bool own = !inTransaction_;
    if (own) Begin();
    try {
        const bool added = Insert(r, RecordTable::Outbox);
        Run("UPDATE outbox SET target = ?, reason = ?, failed_ms = ?, set_aside = ? WHERE id = ?",
            {target, reason, QDateTime::currentMSecsSinceEpoch(), setAside ? 1 : 0, r.Id});
        if (own) Commit();
        return added;
    } catch (...) {
        if (own) Rollback();
        throw;
    }
}

std::vector<QString> ResultsDb::WaitingIds(const QString& target, int limit) {
    QSqlQuery q = Run("SELECT id FROM outbox WHERE set_aside = 0 AND (target = ? OR target IS NULL) "
                      "ORDER BY time_ms, id LIMIT ?",
                      {target, limit});
    std::vector<QString> ids;
    while (q.next())
        ids.push_back(q.value(0).toString());
    return ids;
}

void ResultsDb::NoteOutboxFailure(const QString& id, const QString& target, const QString& reason,
                                  bool setAside) {
    if (setAside)
        Run("UPDATE outbox SET reason = ?, failed_ms = ?, set_aside = 1, target = COALESCE(target, ?) "
            "WHERE id = ?",
            {reason, QDateTime::currentMSecsSinceEpoch(), target, id});
    else
        Run("UPDATE outbox SET reason = ?, failed_ms = ? WHERE id = ?",
            {reason, QDateTime::currentMSecsSinceEpoch(), id});
}

OutboxSummary ResultsDb::SummarizeOutbox(const QString& target) {
    OutboxSummary s;
    QSqlQuery counts = Run("SELECT "
                           "COALESCE(SUM(CASE WHEN mine AND set_aside = 0 THEN 1 ELSE 0 END), 0), "
                           "COALESCE(SUM(CASE WHEN mine AND set_aside <> 0 THEN 1 ELSE 0 END), 0), "
                           "COALESCE(SUM(CASE WHEN NOT mine AND set_aside = 0 THEN 1 ELSE 0 END), 0) "
                           "FROM (SELECT (target = ? OR target IS NULL) AS mine, set_aside FROM outbox) AS o",
                           {target});
    if (counts.next()) {
        s.Waiting = counts.value(0).toLongLong();
        s.SetAside = counts.value(1).toLongLong();
        s.Elsewhere = counts.value(2).toLongLong();
    }
    // the waiting records' newest reason; with none waiting, that of those set aside
    QSqlQuery reason =
        Run("SELECT reason FROM outbox WHERE (target = ? OR target IS NULL) AND reason IS NOT NULL "
            "ORDER BY set_aside, failed_ms DESC LIMIT 1",
            {target});
    if (reason.next()) s.Reason = reason.value(0).toString();
    return s;
}
