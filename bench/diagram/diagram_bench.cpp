// Save and load of a diagram with 25 series of 100000 points (40 MB) against
// `cat` of the same file to /dev/null and a plain read loop, the limits of
// this machine. Run: build/default/bench/diagram/bench_diagram
#include "chart/diagramfile.h"
#include "chart/fastgraph.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPoints = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString file = dir.filePath("big.dia");
    std::unique_ptr<TFastGraph> chart = std::make_unique<TFastGraph>();
    qint64 size = 0;

    Fixture() {
        for (int n = 1; n <= kSeriesCount; ++n)
            for (int k = 0; k < kPoints; ++k)
                chart->AddPoint(n, 0.04 + k * 1.1, n * 1000.0 + k);
        chart->SaveToFile(file);
        size = QFile(file).size();
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_SaveToFile(benchmark::State& state) {
    Fixture& f = Data();
    const QString target = f.dir.filePath("saved.dia");
    for (auto _ : state)
        f.chart->SaveToFile(target);
    state.SetBytesProcessed(state.iterations() * f.size);
}

// The same writing without QSaveFile's sync to disk and rename.
void BM_WriteWithoutSync(benchmark::State& state) {
    Fixture& f = Data();
    QFile out(f.dir.filePath("written.dia"));
    for (auto _ : state) {
        out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        diagram::Write(*f.chart, out, out.fileName());
        out.close();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_LoadFromFile(benchmark::State& state) {
    Fixture& f = Data();
    TFastGraph chart;
    for (auto _ : state) {
        chart.LoadFromFile(f.file);
        benchmark::DoNotOptimize(chart.Series[25].Points.size());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_Cat(benchmark::State& state) {
    Fixture& f = Data();
    const std::string command = "cat '" + f.file.toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    state.SetBytesProcessed(state.iterations() * f.size);
}

// What cat does, without starting a process: read() into a 128 KiB buffer.
void BM_ReadLoop(benchmark::State& state) {
    Fixture& f = Data();
    const std::string name = f.file.toStdString();
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        const int fd = open(name.c_str(), O_RDONLY);
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// What any loader pays for its result: 25 fresh blocks of 100000 points
// written once (the first touch of new memory; costly in some VMs).
void BM_FreshMemory(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        std::vector<std::vector<TFastPoint>> series(kSeriesCount);
        for (auto& s : series)
            s.assign(kPoints, TFastPoint{1, 2});
        benchmark::DoNotOptimize(series.back().data());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// Wall-clock time throughout: cat runs in a process of its own.
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
