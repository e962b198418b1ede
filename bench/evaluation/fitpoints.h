#pragma once
// The points the fit benchmarks work on: the planar mode of the default
// simulated disc (soft PZT, 200 kHz) with a little noise, n points from
// 180 to 250 kHz, fitted in a window from below the resonance to above the
// antiresonance.
#include "chart/chartmodel.h"
#include "evaluation/bvdfit.h"
#include "simulator/samplemodel.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

struct FitPoints {
    std::vector<TFastPoint> AbsZ;
    std::vector<TFastPoint> ThetaDeg;
    BvdFitRequest Request{179.9, 250.1};
};

inline FitPoints MakeFitPoints(int n) {
    const sim::Sample disc = sim::DefaultSample();
    FitPoints p;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 1e-3);
    for (int i = 0; i < n; ++i) {
        const double f = 180e3 + 70e3 * i / (n - 1);
        const auto z = sim::SampleImpedance(disc, f);
        p.AbsZ.push_back({f / 1e3, std::abs(z) * (1 + noise(rng))});
        p.ThetaDeg.push_back({f / 1e3, (std::arg(z) + noise(rng)) * 180 / std::numbers::pi});
    }
    return p;
}
