#include "results/pginsert.h"

#include "results/resultslocation.h"

#include <QSqlDriver>
#include <QVariant>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// libpq's functions from the copy Qt's PostgreSQL driver loaded. Linking
// libpq instead would load it with its TLS, LDAP and Kerberos libraries into
// every start of the programs (15 million instructions), database or not.
struct LibPq {
    decltype(&::PQprepare) Prepare = nullptr;
    decltype(&::PQexecPrepared) ExecPrepared = nullptr;
    decltype(&::PQresultStatus) ResultStatus = nullptr;
    decltype(&::PQgetvalue) GetValue = nullptr;
    decltype(&::PQerrorMessage) ErrorMessage = nullptr;
    decltype(&::PQclear) Clear = nullptr;
    // pipelines (libpq 14 on); null when older
    decltype(&::PQenterPipelineMode) EnterPipeline = nullptr;
    decltype(&::PQexitPipelineMode) ExitPipeline = nullptr;
    decltype(&::PQpipelineSync) PipelineSync = nullptr;
    decltype(&::PQsendQueryPrepared) SendPrepared = nullptr;
    decltype(&::PQgetResult) GetResult = nullptr;
    bool Pipelines() const {
        return EnterPipeline && ExitPipeline && PipelineSync && SendPrepared && GetResult;
    }
};

// Null while no PostgreSQL connection has loaded libpq.
const LibPq* Pq() {
    static const LibPq* const pq = []() -> const LibPq* {
        void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return nullptr;
        static LibPq f;
        bool found = true;
        const auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            found = found && fn;
        };
        get(f.Prepare, "PQprepare");
        get(f.ExecPrepared, "PQexecPrepared");
        get(f.ResultStatus, "PQresultStatus");
        get(f.GetValue, "PQgetvalue");
        get(f.ErrorMessage, "PQerrorMessage");
        get(f.Clear, "PQclear");
        if (!found) return nullptr;
        get(f.EnterPipeline, "PQenterPipelineMode");
        get(f.ExitPipeline, "PQexitPipelineMode");
        get(f.PipelineSync, "PQpipelineSync");
        get(f.SendPrepared, "PQsendQueryPrepared");
        get(f.GetResult, "PQgetResult");
        return &f;
    }();
    return pq;
}

// One parameter in PostgreSQL's binary form; no bytes for NULL.
struct Param {
    QByteArray Bytes;
    bool Null = false;
};

template <typename T> QByteArray BigEndian(T v) {
    QByteArray b(sizeof v, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

Param Binary(const QString& v) {
    return {v.toUtf8()}; // text: its bytes in the session's encoding, UTF-8
}
Param Binary(const std::optional<double>& v) {
    if (!v) return {{}, true};
    quint64 bits = 0;
    std::memcpy(&bits, &*v, sizeof bits);
    return {BigEndian(bits)};
}
Param Binary(const std::optional<int>& v) {
    return v ? Param{BigEndian(static_cast<qint32>(*v))} : Param{{}, true};
}
Param Binary(const std::optional<RecordVerdict>& v) {
    return v ? Binary(VerdictName(*v)) : Param{{}, true};
}

struct ResultDeleter {
    void operator()(PGresult* r) const { Pq()->Clear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The record's values as binary parameters, in the order of the statement.
struct Params {
    std::vector<Param> Values;
    std::vector<const char*> Pointers;
    std::vector<int> Lengths, Formats;

    explicit Params(const ResultRecord& r) {
        Values.reserve(RecordFields().size() + 6);
        Values.push_back(Binary(r.Id));
        Values.push_back({BigEndian(static_cast<qint64>(r.TimeMs))});
        for (const RecordField& f : RecordFields())
            std::visit([&](auto member) { Values.push_back(Binary(r.*member)); }, f.Member);
        Values.push_back(Binary(OverallVerdict(r)));
        Values.push_back(Binary(r.Source));
        Values.push_back(r.SourceHash.isEmpty() ? Param{{}, true} : Binary(r.SourceHash));
        Values.push_back({r.Spectrum});
        for (const Param& p : Values) {
            // a present empty text or spectrum needs a pointer all the same
            Pointers.push_back(p.Null ? nullptr : p.Bytes.isNull() ? "" : p.Bytes.constData());
            Lengths.push_back(static_cast<int>(p.Bytes.size()));
        }
        Formats.assign(Values.size(), 1);
    }
    int Count() const { return static_cast<int>(Values.size()); }
};

} // namespace

bool PgInsert::Available() {
    return Pq() != nullptr;
}

PgInsert::PgInsert(const QSqlDatabase& db, const QString& table, const QString& spectra,
                   const QStringList& columns, const QString& url)
    : url_(url) {
    const QVariant handle = db.driver()->handle();
    // Qt names the type as libpq declares it: struct pg_conn
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw ResultsError("the results database " + url + " is no PostgreSQL connection");
    conn_ = *static_cast<PGconn* const*>(handle.constData());
    QStringList marks;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        marks << QString("$%1").arg(i);
    static std::atomic<int> counter{0}; // ResultsDb objects live on several threads
    name_ = "quarvex_insert_" + table.toLatin1() + '_' + QByteArray::number(++counter);
    const QString spectrum = QString("$%1::bytea").arg(columns.size() + 1);
    const QByteArray sql =
        QString("WITH added AS (INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING "
                "RETURNING id), "
                "spectrum AS (INSERT INTO %4 (record_id, spectrum) SELECT id, %5 FROM added "
                "WHERE length(%5) > 0) "
                "SELECT COUNT(*) FROM added")
            .arg(table, columns.join(", "), marks.join(", "), spectra, spectrum)
            .toUtf8();
    // the parameters' types come from the columns they go into
    const Result r(Pq()->Prepare(conn_, name_.constData(), sql.constData(), 0, nullptr));
    if (Pq()->ResultStatus(r.get()) != PGRES_COMMAND_OK) Fail("cannot use");
}

void PgInsert::Fail(const char* what) const {
    throw ResultsError(
        QString("%1 (results database %2): %3")
            .arg(QLatin1String(what), url_, QString::fromUtf8(Pq()->ErrorMessage(conn_)).trimmed()));
}

bool PgInsert::Run(const ResultRecord& r) {
    const Params p(r);
    const Result result(Pq()->ExecPrepared(conn_, name_.constData(), p.Count(), p.Pointers.data(),
                                           p.Lengths.data(), p.Formats.data(), 0));
    if (Pq()->ResultStatus(result.get()) != PGRES_TUPLES_OK) Fail("cannot use");
    return std::strcmp(Pq()->GetValue(result.get(), 0, 0), "1") == 0;
}

std::vector<bool> PgInsert::RunAll(const std::vector<const ResultRecord*>& records) {
    std::vector<bool> added;
    if (!Pq()->Pipelines()) {
        for (const ResultRecord* r : records)
            added.push_back(Run(*r));
        return added;
    }
    // All inserts go out at once, then all answers come back: the server
    // works through them without waiting for this program between two.
    if (Pq()->EnterPipeline(conn_) != 1) Fail("cannot use");
    bool sent = true;
    for (const ResultRecord* r : records) {
        const Params p(*r);
        sent = sent && Pq()->SendPrepared(conn_, name_.constData(), p.Count(), p.Pointers.data(),
                                          p.Lengths.data(), p.Formats.data(), 0) == 1;
    }
    const bool synced = Pq()->PipelineSync(conn_) == 1;
    // Every answer is read up to the end of the pipeline, whatever failed.
    // Each statement's answers end with a null; two nulls in a row: nothing
    // more comes (a broken connection).
    QString problem = sent && synced ? QString() : QString::fromUtf8(Pq()->ErrorMessage(conn_));
    bool ended = false;
    for (;;) {
        const Result result(Pq()->GetResult(conn_));
        if (!result) {
            if (ended || !synced) break;
            ended = true;
            continue;
        }
        ended = false;
        const ExecStatusType status = Pq()->ResultStatus(result.get());
        if (status == PGRES_PIPELINE_SYNC) break;
        if (status == PGRES_TUPLES_OK)
            added.push_back(std::strcmp(Pq()->GetValue(result.get(), 0, 0), "1") == 0);
        else if (problem.isEmpty())
            problem = QString::fromUtf8(Pq()->ErrorMessage(conn_));
    }
    Pq()->ExitPipeline(conn_);
    if (!problem.isEmpty() || added.size() != records.size())
        throw ResultsError(QString("cannot use (results database %1): %2").arg(url_, problem.trimmed()));
    return added;
}
