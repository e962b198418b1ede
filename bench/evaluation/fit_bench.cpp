// Speed of the equivalent-circuit fit: the planar mode of the default
// simulated disc (soft PZT, 200 kHz) with a little noise, 401 and 4000
// points across the mode, window from below the resonance to above the
// antiresonance.
//   build/default/bench/evaluation/fit_bench
#include "evaluation/bvdfit.h"
#include "simulator/samplemodel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

void Fit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const sim::Sample disc = sim::DefaultSample();
    std::vector<TFastPoint> absZ, theta;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 1e-3);
    for (int i = 0; i < n; ++i) {
        const double f = 180e3 + 70e3 * i / (n - 1);
        const auto z = sim::SampleImpedance(disc, f);
        absZ.push_back({f / 1e3, std::abs(z) * (1 + noise(rng))});
        theta.push_back({f / 1e3, (std::arg(z) + noise(rng)) * 180 / std::numbers::pi});
    }
    const BvdFitRequest request{179.9, 250.1};
    int evaluations = 0;
    for (auto _ : state) {
        const BvdFit fit = FitBvd(absZ, theta, request);
        evaluations = fit.Evaluations;
        benchmark::DoNotOptimize(fit.FsKHz);
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(Fit)->Arg(401)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
