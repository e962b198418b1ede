#pragma once
// Spectra of simulated samples as a measurement holds them, computed by the
// simulator's sample model. Header only: its users link the chart model and
// the simulator themselves.
#include "chart/chartmodel.h"
#include "simulator/materialset.h"
#include "simulator/samplemodel.h"

#include <cmath>
#include <numbers>
#include <vector>

// Fills the chart with the sample at its spot point, 1 kHz, and then at each
// of the frequencies (kHz): |Z| in series 1 and 3, its phase in degrees in
// series 2 and 4; the x axis shows lo to hi.
inline void FillSampleSpectrum(ChartModel& chart, const sim::Sample& sample, const std::vector<double>& kHz,
                               double lo, double hi) {
    std::vector<double> f = kHz;
    f.insert(f.begin(), 1.0);
    for (const double k : f) {
        const auto z = sim::SampleImpedance(sample, k * 1e3);
        for (const int series : {1, 3}) {
            chart.AddPoint(series, k, std::abs(z));
            chart.AddPoint(series + 1, k, std::arg(z) * 180 / std::numbers::pi);
        }
    }
    chart.XAxis.Min = lo;
    chart.XAxis.Max = hi;
}

// A sample of the simulated material set at n points from lo to hi (kHz).
inline void FillMaterialSpectrum(ChartModel& chart, const char* preset, double lo, double hi, int n = 401) {
    std::vector<double> kHz;
    for (int i = 0; i < n; ++i)
        kHz.push_back(lo + (hi - lo) * i / (n - 1));
    FillSampleSpectrum(chart, sim::MaterialSetSample(preset).Model, kHz, lo, hi);
}
