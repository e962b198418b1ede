// Data tables of 10^5 and 10^6 point rows (5 and 52 MB): ReadDataTableFile
// and WriteDataTableFile, the evaluation of a table as quarvex-cli evaluate
// runs it, the line-based reader and writer they replaced,
// the number parsers and formatters measured for the rows, and cat of the
// same file. Run: build/default/bench/datatable/bench_datatable
#include "base/textfile.h"
#include "chart/chartmodel.h"
#include "evaluation/chartevaluation.h"
#include "measurement/measurementload.h"
#include "records/datatablebytes.h"
#include "records/datatablefile.h"
#include "records/tablenumber.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fast_float/fast_float.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct Table {
    QTemporaryDir dir;
    QString file = dir.filePath("table.txt");
    std::vector<DataTableRow> rows;
    QByteArray bytes;
    std::vector<std::string_view> items; // the numbers of the rows, as text

    explicit Table(int count) {
        // a sweep from 40 kHz to 110 MHz with a resonance
        for (int i = 0; i < count; ++i) {
            const double f = 40 * std::pow(110000.0 / 40, static_cast<double>(i) / count);
            const double z = 1e3 / (1 + std::pow((f - 250) / 7, 2)) + 12.5 + 1e5 / f;
            rows.push_back({f, z, -90 + 180 * std::atan(f / 300) / M_PI});
        }
        DataTableHeader header;
        header.SampleName = "Benchmark";
        WriteDataTableFile(file, header, rows);
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        bytes = in.readAll();
        const char* p = bytes.constData() + bytes.indexOf("\r\n", bytes.indexOf("Frequency [kHz]")) + 2;
        for (int i = 0; i < 3 * count; ++i) { // 16 characters each, the blank or "-" first
            items.emplace_back(*p == ' ' ? p + 1 : p, *p == ' ' ? 15 : 16);
            p += 17 + (i % 3 == 2 ? 1 : 0);
        }
    }
};

Table& Data(int rows) {
    static std::map<int, std::unique_ptr<Table>> tables;
    auto& t = tables[rows];
    if (!t) t = std::make_unique<Table>(rows);
    return *t;
}

void Report(benchmark::State& state, const Table& t) {
    state.SetBytesProcessed(state.iterations() * t.bytes.size());
    state.counters["rows"] = static_cast<double>(t.rows.size());
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * t.rows.size()),
                                                  benchmark::Counter::kIsRate);
}

void BM_Cat(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    const std::string command = "cat '" + t.file.toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    Report(state, t);
}

// A program reads a table once, into fresh memory that page-faults; freed
// blocks must not come back warm in the next round. A fixed threshold keeps
// malloc from serving the large blocks from its heap after the first free.
void FreshLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void BM_ReadDataTableFile(benchmark::State& state) {
    FreshLargeBlocks();
    Table& t = Data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const DataTableText read = ReadDataTableFile(t.file);
        if (read.Rows.size() != t.rows.size()) state.SkipWithError("rows missing");
    }
    Report(state, t);
}

// What quarvex-cli evaluate --from 150 --to 260 does with a table: the table
// into a chart model as the window shows it, then the evaluation around the
// table's resonance.
void BM_EvaluateDataTable(benchmark::State& state) {
    FreshLargeBlocks();
    Table& t = Data(static_cast<int>(state.range(0)));
    ChartEvaluationRequest request;
    request.FromKHz = 150;
    request.ToKHz = 260;
    for (auto _ : state) {
        ChartModel chart;
        const Measurement m = LoadMeasurementFile(chart, t.file);
        benchmark::DoNotOptimize(EvaluateMeasurement(m, request).Coupling.FMinKHz);
    }
    Report(state, t);
}

// The rows from bytes in memory, without the file.
void BM_ParseDataTableBytes(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDataTableBytes(t.bytes).Rows.data());
    Report(state, t);
}

// The reader through lines of QString, as before.
void BM_ReadLines(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDataTable(ReadTextLines(t.file)).Rows.data());
    Report(state, t);
}

void BM_ReadFileBytes(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFileBytes(t.file).data());
    Report(state, t);
}

void BM_WriteDataTableFile(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    const QString target = t.dir.filePath("written.txt");
    for (auto _ : state)
        WriteDataTableFile(target, {}, t.rows);
    Report(state, t);
}

// The same bytes written in parts by a plain QFile: no sync to disk, no rename.
void BM_WriteWithoutSync(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    QFile out(t.dir.filePath("unsynced.txt"));
    QByteArray part;
    for (auto _ : state) {
        out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        part = DataTableBytes({}, {});
        out.write(part);
        for (std::size_t i = 0; i < t.rows.size(); i += 4096) {
            part.clear();
            AppendDataTableRows(part, t.rows.data() + i, t.rows.data() + std::min(t.rows.size(), i + 4096));
            out.write(part);
        }
        out.close();
    }
    Report(state, t);
}

// The bytes in memory, without the file.
void BM_DataTableBytes(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DataTableBytes({}, t.rows).data());
    Report(state, t);
}

// The writer through lines of QString, as before.
void BM_WriteLines(benchmark::State& state) {
    Table& t = Data(static_cast<int>(state.range(0)));
    const QString target = t.dir.filePath("lines.txt");
    for (auto _ : state)
        WriteTextLines(target, DataTableLines({}, t.rows));
    Report(state, t);
}

// The row numbers alone, each way of reading them.
template <typename Parse> void ParseItems(benchmark::State& state, Parse parse) {
    Table& t = Data(1000000);
    for (auto _ : state) {
        double sum = 0;
        for (std::string_view item : t.items)
            sum += parse(item);
        benchmark::DoNotOptimize(sum);
    }
    Report(state, t);
}

void BM_ItemsFromChars(benchmark::State& state) {
    ParseItems(state, [](std::string_view s) {
        double v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    });
}

void BM_ItemsFastFloat(benchmark::State& state) {
    ParseItems(state, [](std::string_view s) {
        double v = 0;
        fast_float::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    });
}

void BM_ItemsFixedForm(benchmark::State& state) {
    ParseItems(state, [](std::string_view s) {
        double v = 0;
        ReadFixedTableItem(s, v);
        return v;
    });
}

// The row numbers alone, each way of writing them.
void BM_NumbersTableNumber(benchmark::State& state) {
    Table& t = Data(1000000);
    for (auto _ : state)
        for (const DataTableRow& r : t.rows) {
            benchmark::DoNotOptimize(TableNumber(r.X).data());
            benchmark::DoNotOptimize(TableNumber(r.A).data());
            benchmark::DoNotOptimize(TableNumber(r.B).data());
        }
    Report(state, t);
}

void BM_NumbersPutTableNumber(benchmark::State& state) {
    Table& t = Data(1000000);
    char out[16];
    for (auto _ : state)
        for (const DataTableRow& r : t.rows) {
            PutTableNumber(out, r.X);
            PutTableNumber(out, r.A);
            PutTableNumber(out, r.B);
            benchmark::DoNotOptimize(out);
        }
    Report(state, t);
}

// Wall-clock time throughout: cat runs in a process of its own.
#define TABLE_BENCHMARK(name)                                                                                \
    BENCHMARK(name)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
TABLE_BENCHMARK(BM_Cat);
TABLE_BENCHMARK(BM_ReadFileBytes);
TABLE_BENCHMARK(BM_ReadDataTableFile);
TABLE_BENCHMARK(BM_EvaluateDataTable);
TABLE_BENCHMARK(BM_ParseDataTableBytes);
TABLE_BENCHMARK(BM_ReadLines);
TABLE_BENCHMARK(BM_WriteDataTableFile);
TABLE_BENCHMARK(BM_WriteWithoutSync);
TABLE_BENCHMARK(BM_DataTableBytes);
TABLE_BENCHMARK(BM_WriteLines);
BENCHMARK(BM_ItemsFromChars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemsFastFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemsFixedForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NumbersTableNumber)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NumbersPutTableNumber)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
