// Speed of the equivalent-circuit fit on the points of fitpoints.h, 401 and
// 4000 points across the mode.
//   build/default/bench/evaluation/fit_bench
// scipy_lm_compare.py times scipy's Levenberg-Marquardt on the same points.
// The fits run one after another on one thread, so from the second on they
// reuse the working memory that the fit keeps per thread.
#include "fitpoints.h"

#include <benchmark/benchmark.h>

namespace {

void Fit(benchmark::State& state) {
    const FitPoints points = MakeFitPoints(static_cast<int>(state.range(0)));
    int evaluations = 0;
    for (auto _ : state) {
        const BvdFit fit = FitBvd(points.AbsZ, points.ThetaDeg, points.Request);
        evaluations = fit.Evaluations;
        benchmark::DoNotOptimize(fit.FsKHz);
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(Fit)->Arg(401)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
