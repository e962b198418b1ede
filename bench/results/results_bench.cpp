// The results database's figures: a search's first page and the statistics on
// 10^6 records, one insert with a spectrum, the import rate of data tables.
// Run: build/default/bench/results/bench_results (PostgreSQL too with
// QUARVEX_TEST_PG_URL=$(scripts/pgcluster.sh url DIR)).
#include "base/textfile.h"
#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "cli/resultrecordfile.h"
#include "cli/resultscommands.h"
#include "records/datatable.h"
#include "results/resultsdb.h"
#include "results/resultstats.h"

#include <QBuffer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>

namespace {

constexpr qint64 kRecords = 1000000;
constexpr qint64 kStart = 1700000000000; // ms; one record a minute
constexpr int kTypes = 10;               // 10^5 records of each type

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

void Exec(ResultsDb& db, const QString& sql) {
    // the benchmark's own bulk fill, through the program's connection
    QSqlQuery q(QSqlDatabase::database(db.ConnectionName()));
    if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());
}

// A database of kRecords records, made once per back end and kept open to
// the end (closing it after the application object has gone would crash).
ResultsDb& Filled(bool postgres) {
    static ResultsDb* dbs[2] = {nullptr, nullptr};
    ResultsDb*& db = dbs[postgres];
    if (db) return *db;
    ResultsLocation where;
    if (postgres) {
        where = ParseResultsUrl(qEnvironmentVariable("QUARVEX_TEST_PG_URL"));
        const QString name = "bench" + QUuid::createUuid().toString(QUuid::Id128);
        {
            ResultsDb admin(where);
            Exec(admin, "CREATE DATABASE " + name);
        }
        where.Database = name;
    } else {
        where.Path = Folder().filePath("bench.sqlite");
    }
    db = new ResultsDb(where);
    const QString n = QString::number(kRecords - 1);
    const QString select =
        QString("SELECT 'r' || i, %1 + CAST(i AS BIGINT) * 60000, 'lab-' || (i % 3), 'op' || (i % 5), 'T' || "
                "(i % %2), 's' || i, 40 + (i % 100) / 10.0, 1.2 + (i % 50) / 1000.0, 45, 5, "
                "CASE WHEN i % 7 = 0 THEN 'DEFECT' ELSE 'OK' END, '', '', '', '', ''")
            .arg(kStart)
            .arg(kTypes);
    const QString columns =
        "(id, time_ms, station, operator, type, sample, keff_percent, c_nf, "
        "keff_nominal_percent, keff_tolerance_percent, verdict, material, notes, mode, shape, "
        "source)";
    if (postgres)
        Exec(*db,
             "INSERT INTO records " + columns + " " + select + " FROM generate_series(0, " + n + ") AS i");
    else
        Exec(*db, "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < " + n +
                      ") INSERT INTO records " + columns + " " + select + " FROM g");
    Exec(*db, postgres ? "VACUUM ANALYZE records" : "ANALYZE"); // as autovacuum leaves it
    return *db;
}

bool SkipWithoutServer(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("QUARVEX_TEST_PG_URL")) {
        state.SkipWithError("QUARVEX_TEST_PG_URL is not set");
        return true;
    }
    return false;
}

// Type + 30 days + verdict: the first page of 100.
void BM_QueryFirstPage(benchmark::State& state) {
    const bool postgres = state.range(0);
    if (SkipWithoutServer(state, postgres)) return;
    ResultsDb& db = Filled(postgres);
    const qint64 since = kStart + 200LL * 86400000;
    const ResultsFilter f{
        .Type = "T3", .SinceMs = since, .UntilMs = since + 30LL * 86400000, .Verdict = RecordVerdict::OK};
    for (auto _ : state) {
        const auto page = db.Query(f, 100);
        if (page.size() != 100) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(BM_QueryFirstPage)->Arg(0)->Arg(1)->ArgName("postgres")->Unit(benchmark::kMillisecond);

// keff of one type: 10^5 values, with the tolerance in force.
void BM_Stats100k(benchmark::State& state) {
    const bool postgres = state.range(0);
    if (SkipWithoutServer(state, postgres)) return;
    ResultsDb& db = Filled(postgres);
    const ResultsFilter f{.Type = "T3"};
    for (auto _ : state) {
        const auto nominal = db.Newest(f, *FindRecordField("keff_nominal_percent"));
        const auto tol = db.Newest(f, *FindRecordField("keff_tolerance_percent"));
        const ResultStats s = db.Stats(f, *FindRecordField("keff_percent"), ToleranceBand{*nominal, *tol});
        if (s.N != kRecords / kTypes) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Stats100k)->Arg(0)->Arg(1)->ArgName("postgres")->Unit(benchmark::kMillisecond);

// A diagram as "Read New Spectrum" leaves it: 801 points of |Z|, theta and two traces.
QByteArray Spectrum() {
    ChartModel chart;
    for (int i = 0; i < 801; ++i)
        for (int s = 1; s <= 4; ++s)
            chart.AddPoint(s, 40 + i * 137.0, 1000 * std::sin(i * 0.01 * s));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    diagram::Write(chart, b, "spectrum");
    return b.data();
}

// One record with its spectrum, on its own (autocommit), into the filled database.
void BM_InsertWithSpectrum(benchmark::State& state) {
    const bool postgres = state.range(0);
    if (SkipWithoutServer(state, postgres)) return;
    ResultsDb& db = Filled(postgres);
    ResultRecord r;
    r.Type = "T3";
    r.Sample = "new";
    r.KEffPercent = 45;
    r.Spectrum = Spectrum();
    state.counters["spectrum_bytes"] = r.Spectrum.size();
    qint64 i = 0;
    for (auto _ : state) {
        r.Id = NewRecordId();
        r.TimeMs = kStart + kRecords * 60000 + ++i;
        db.Insert(r);
    }
}
BENCHMARK(BM_InsertWithSpectrum)->Arg(0)->Arg(1)->ArgName("postgres")->Unit(benchmark::kMillisecond);

// 10^4 data tables as the window saves them: 401 rows, or 1201 after two
// "more points" reads.
QStringList Tables(int rowCount = 401) {
    static std::map<int, QStringList> made;
    QStringList& files = made[rowCount];
    if (!files.isEmpty()) return files;
    DataTableHeader h;
    h.Date = "14.03.2026";
    h.Time = "09:26:53";
    h.KEff = "45.68";
    h.ModeName = "kt  ";
    std::vector<DataTableRow> rows;
    for (int i = 0; i < rowCount; ++i)
        rows.push_back({1800.0 + i, 100 + std::abs(i - 150) * 10.0, -80});
    for (int i = 0; i < 10000; ++i) {
        h.SampleName = QString("disc %1").arg(i);
        const QString name = Folder().filePath(QString("t%1-%2.txt").arg(rowCount).arg(i));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(ToWin1252(DataTableLines(h, rows).join("\r\n") + "\r\n"));
        files << name;
    }
    return files;
}

// The file part of an import alone: read, evaluate, hash, spectrum bytes.
void BM_RecordFromFile(benchmark::State& state) {
    const QStringList files = Tables();
    qsizetype i = 0;
    for (auto _ : state) {
        const ResultRecord r = RecordFromFile(files[i++ % files.size()], {});
        benchmark::DoNotOptimize(r.Spectrum.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFromFile)->Unit(benchmark::kMicrosecond);

void BM_Import10k(benchmark::State& state) {
    const bool postgres = state.range(0);
    if (SkipWithoutServer(state, postgres)) return;
    ResultsDb& db = Filled(postgres);
    const QStringList files = Tables(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (ImportFiles(db, files, [](const QString&) {}).Imported != files.size())
            state.SkipWithError("files left out");
        state.PauseTiming();
        Exec(db, "DELETE FROM records WHERE source_hash IS NOT NULL");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_Import10k)
    ->Args({0, 401})
    ->Args({0, 1201})
    ->Args({1, 401})
    ->Args({1, 1201})
    ->ArgNames({"postgres", "rows"})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime(); // files/s by the clock: reading and storing overlap

} // namespace
