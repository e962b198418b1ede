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
        return found ? &f : nullptr;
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
    std::vector<Param> params;
    params.reserve(RecordFields().size() + 6);
    params.push_back(Binary(r.Id));
    params.push_back({BigEndian(static_cast<qint64>(r.TimeMs))});
    for (const RecordField& f : RecordFields())
        std::visit([&](auto member) { params.push_back(Binary(r.*member)); }, f.Member);
    params.push_back(Binary(OverallVerdict(r)));
    params.push_back(Binary(r.Source));
    params.push_back(r.SourceHash.isEmpty() ? Param{{}, true} : Binary(r.SourceHash));
    params.push_back({r.Spectrum});

    std::vector<const char*> values;
    std::vector<int> lengths, formats(params.size(), 1);
    for (const Param& p : params) {
        // a present empty text or spectrum needs a pointer all the same
        values.push_back(p.Null ? nullptr : p.Bytes.isNull() ? "" : p.Bytes.constData());
        lengths.push_back(static_cast<int>(p.Bytes.size()));
    }
    const Result result(Pq()->ExecPrepared(conn_, name_.constData(), static_cast<int>(params.size()),
                                           values.data(), lengths.data(), formats.data(), 0));
    if (Pq()->ResultStatus(result.get()) != PGRES_TUPLES_OK) Fail("cannot use");
    return std::strcmp(Pq()->GetValue(result.get(), 0, 0), "1") == 0;
}
