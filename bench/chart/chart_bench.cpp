// Chart rendering speed: one autoscaled impedance curve (linear X,
// logarithmic Y, pen width 2, a sharp dip and peak) of 10^3 .. 10^6 points
// into a 655 x 446 image, and a cursor-line XOR move on a chart holding the
// points. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/default/bench/chart/chart_bench
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "chart/seriestrace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <complex>

namespace {

// |Z| of a piezo resonator (Butterworth-Van Dyke circuit) from 1 to 1000 kHz:
// resonance near 300 kHz, antiresonance near 320 kHz.
void FillImpedance(TFastGraph& g, int n) {
    const double c0 = 1e-9, l = 3.0e-3, c = 1.0 / (std::pow(2 * M_PI * 300e3, 2) * 3.0e-3), r = 5;
    for (int i = 0; i < n; ++i) {
        const double fk = 1 + 999.0 * i / (n - 1);
        const double w = 2 * M_PI * fk * 1e3;
        const std::complex<double> j(0, 1);
        const std::complex<double> motional = r + j * w * l + 1.0 / (j * w * c);
        const std::complex<double> z = 1.0 / (j * w * c0 + 1.0 / motional);
        g.AddPoint(1, fk, std::abs(z));
    }
}

void SetUp(TFastGraph& g, int n) {
    g.XAxis.Autoscale = true;
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Series[1].Visible = true;
    g.Series[1].Width = 2;
    FillImpedance(g, n);
}

void SetPointCounters(benchmark::State& state, int n) {
    state.counters["points"] = n;
    state.counters["per_point"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Render of an indexed series: the index was built by an earlier render.
void BM_Render(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TFastGraph g;
    SetUp(g, n);
    QImage img(655, 446, QImage::Format_RGB32);
    {
        QPainter p(&img);
        g.Render(p, 0, 0, 655, 446);
    }
    for (auto _ : state) {
        QPainter p(&img);
        g.Render(p, 0, 0, 655, 446);
        benchmark::DoNotOptimize(img.bits());
    }
    SetPointCounters(state, n);
}
BENCHMARK(BM_Render)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Render after a change of the points: the index is rebuilt first.
void BM_RenderAfterChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TFastGraph g;
    SetUp(g, n);
    QImage img(655, 446, QImage::Format_RGB32);
    double y = g.Series[1].Points[n / 2].Y;
    for (auto _ : state) {
        y *= 1.0000001;
        g.Series[1].Points.SetY(static_cast<std::size_t>(n / 2), y);
        QPainter p(&img);
        g.Render(p, 0, 0, 655, 446);
        benchmark::DoNotOptimize(img.bits());
    }
    SetPointCounters(state, n);
}
BENCHMARK(BM_RenderAfterChange)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// For comparison: the same series with every segment drawn.
void BM_DrawEverySegment(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TFastGraph g;
    SetUp(g, n);
    QImage img(655, 446, QImage::Format_RGB32);
    {
        QPainter p(&img);
        g.Render(p, 0, 0, 655, 446); // autoscale and scales
    }
    SeriesMapping m;
    m.XLo = g.XAxis.Min;
    m.XHi = g.XAxis.Max;
    m.XScale = g.XAxis.Scale;
    m.XOrigin = g.PlotRect.Left;
    m.YLog = true;
    m.YLo = g.YAxis.LogMin;
    m.YHi = g.YAxis.LogMax;
    m.YScale = g.YAxis.Scale;
    m.YOrigin = g.PlotRect.Bottom;
    Polylines lines;
    for (auto _ : state) {
        QPainter p(&img);
        p.setPen(ChartPen(clRed, 2));
        TraceAll(g.Series[1].Points, m, lines);
        DrawSegments(p, lines);
        benchmark::DoNotOptimize(img.bits());
    }
    SetPointCounters(state, n);
}
BENCHMARK(BM_DrawEverySegment)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// A cursor move: the old line XORed away, the new one XORed in, shown.
void BM_CursorMove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TFastGraph g;
    SetUp(g, n);
    g.resize(655, 446);
    g.show();
    g.Repaint();
    QApplication::processEvents();
    const int left = g.PlotRect.Left + 1, width = g.PlotRect.Right - g.PlotRect.Left;
    int x = left;
    for (auto _ : state) {
        const int next = left + (x - left + 7) % width;
        g.XorLine(x, g.PlotRect.Bottom, x, g.PlotRect.Top);
        g.XorLine(next, g.PlotRect.Bottom, next, g.PlotRect.Top);
        g.repaint(QRect(std::min(x, next), g.PlotRect.Top, std::abs(next - x) + 1, g.PlotRect.Bottom));
        x = next;
    }
    state.counters["points"] = n;
}
BENCHMARK(BM_CursorMove)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
