// The Results page's figures for 10^5 values: the statistics, both chart
// models built, and both drawn into images of the page's size (the control
// chart 600 x 400, the histogram 400 x 400), as a change of the filter or the
// quantity does, and the same through the page's widget. Goal: the whole in
// under 100 ms. Run offscreen:
//   build/default/bench/results/bench_results_charts
#include "app/dialogs.h"
#include "bench/support/nodialogs.h"
#include "chart/chartmodel.h"
#include "chart/fastgraph.h"
#include "results/resultschart.h"
#include "results/resultscharts.h"
#include "results/resultstats.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr qint64 kStart = 1700000000000; // ms; one value a minute

// Normal values around 55 with a few out of the band 55 ± 3.
std::vector<ResultPoint> Points(std::size_t n) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> value(55, 1);
    std::vector<ResultPoint> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({kStart + static_cast<qint64>(i) * 60000, value(random), QString::number(i)});
    return points;
}

const ToleranceBand kBand{55, 3};

void Draw(ChartModel& chart, QImage& image) {
    image.fill(Qt::white);
    QPainter p(&image);
    chart.Render(p, 0, 0, image.width(), image.height());
}

void BM_StatisticsAndBothCharts(benchmark::State& state) {
    const auto points = Points(static_cast<std::size_t>(state.range(0)));
    ChartModel control, histogram;
    QImage controlImage(600, 400, QImage::Format_RGB32), histogramImage(400, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        const ResultStats stats = ComputeStats(PointValues(points), kBand);
        benchmark::DoNotOptimize(stats);
        BuildControlChart(control, points, kBand, "keff [%]");
        BuildHistogram(histogram, points, kBand, "keff [%]");
        Draw(control, controlImage);
        Draw(histogram, histogramImage);
    }
}
BENCHMARK(BM_StatisticsAndBothCharts)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The parts on their own, for 10^5 values.
void BM_BuildControlChart(benchmark::State& state) {
    const auto points = Points(100000);
    ChartModel control;
    for (auto _ : state)
        BuildControlChart(control, points, kBand, "keff [%]");
}
BENCHMARK(BM_BuildControlChart)->Unit(benchmark::kMillisecond);

void BM_DrawControlChart(benchmark::State& state) {
    const auto points = Points(static_cast<std::size_t>(state.range(0)));
    ChartModel control;
    BuildControlChart(control, points, kBand, "keff [%]");
    QImage image(600, 400, QImage::Format_RGB32);
    for (auto _ : state)
        Draw(control, image);
}
// 200 values: each with its square; 10^5: a line with red bars
BENCHMARK(BM_DrawControlChart)->Arg(200)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildHistogram(benchmark::State& state) {
    const auto points = Points(100000);
    ChartModel histogram;
    for (auto _ : state)
        BuildHistogram(histogram, points, kBand, "keff [%]");
}
BENCHMARK(BM_BuildHistogram)->Unit(benchmark::kMillisecond);

// The widget of the page: Show and both charts rendered into their back
// buffers at 600 x 400 and 400 x 400, as the page does when its points change.
void BM_ResultsChartsShowAndPaint(benchmark::State& state) {
    const auto points = Points(static_cast<std::size_t>(state.range(0)));
    NoDialogs dialogs;
    ResultsCharts charts(dialogs);
    charts.resize(1000, 420);
    charts.ControlChart().resize(600, 400);
    charts.Histogram().resize(400, 400);
    for (auto _ : state) {
        charts.Show(points, kBand, "keff [%]");
        charts.ControlChart().Repaint();
        charts.Histogram().Repaint();
    }
}
BENCHMARK(BM_ResultsChartsShowAndPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
