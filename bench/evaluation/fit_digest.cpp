// Prints every result of the equivalent-circuit fit, to 17 significant
// digits, for each built-in sample, each of its modes, several windows,
// point counts and noise levels, and the benchmark's own points. A change
// meant to keep the fit's arithmetic must leave this output unchanged:
//   build/default/bench/evaluation/fit_digest > after.txt && diff before.txt after.txt
#include "fitpoints.h"

#include <cstdio>
#include <string>

namespace {

void Print(const char* v, double x) {
    std::printf(" %s=%.17g", v, x);
}

void Print(const char* v, const std::optional<double>& x) {
    if (x)
        Print(v, *x);
    else
        std::printf(" %s=none", v);
}

void Print(const char* v, const BvdCircuit& c) {
    std::printf(" %s=(%.17g %.17g %.17g %.17g %.17g)", v, c.R1, c.L1, c.C1, c.C0, c.TanDelta);
}

void FitAndPrint(const std::string& label, const std::vector<TFastPoint>& absZ,
                 const std::vector<TFastPoint>& thetaDeg, const BvdFitRequest& request) {
    std::printf("%s:", label.c_str());
    try {
        const BvdFit f = FitBvd(absZ, thetaDeg, request);
        Print("circuit", f.Circuit);
        Print("start", f.Start);
        Print("fs", f.FsKHz);
        Print("fp", f.FpKHz);
        Print("fm", f.FmKHz);
        Print("fn", f.FnKHz);
        Print("zm", f.ZmOhm);
        Print("zn", f.ZnOhm);
        Print("qm", f.QmModel);
        Print("qbw", f.QmBandwidth);
        Print("keff", f.KEffPercent);
        Print("kmode", f.KModePercent);
        Print("kp251", f.KpApproxPercent);
        Print("rms", f.RelativeRms);
        std::printf(" points=%d evaluations=%d\n", f.Points, f.Evaluations);
    } catch (const BvdFitRefused& e) {
        std::printf(" refused: %s\n", e.what());
    }
}

// n points of the bare sample from lo to hi (Hz) with relative |Z| and
// absolute theta (rad) noise, fitted just outside the first and last point.
void Sweep(const std::string& label, const sim::Sample& sample, double lo, double hi, int n, double noise,
           VibrationMode mode) {
    std::mt19937 rng(7);
    std::normal_distribution<double> normal(0, 1);
    std::vector<TFastPoint> absZ, thetaDeg;
    for (int i = 0; i < n; ++i) {
        const double f = lo + (hi - lo) * i / (n - 1);
        std::complex<double> z = sim::SampleImpedance(sample, f);
        if (noise > 0)
            z = std::polar(std::abs(z) * (1 + noise * normal(rng)), std::arg(z) + noise * normal(rng));
        absZ.push_back({f / 1e3, std::abs(z)});
        thetaDeg.push_back({f / 1e3, std::arg(z) * 180 / std::numbers::pi});
    }
    const double step = (hi - lo) / (n - 1) / 1e3;
    BvdFitRequest request{lo / 1e3 - step / 2, hi / 1e3 + step / 2, mode};
    FitAndPrint(label, absZ, thetaDeg, request);
}

} // namespace

int main() {
    for (const std::string& name : sim::PresetNames()) {
        const sim::Sample sample = sim::Preset(name);
        const std::vector<double> fa = sim::AntiresonanceHz(sample);
        for (std::size_t m = 0; m < sample.Modes.size(); ++m) {
            const double fs = sample.Modes[m].SeriesHz;
            for (double reach : {0.2, 0.5, 1.5})
                for (int n : {12, 50, 401, 4000})
                    for (double noise : {0.0, 1e-4, 1e-3, 1e-2}) {
                        const double margin = reach * (fa[m] - fs);
                        const VibrationMode mode = m % 2 ? VibrationMode::k31 : VibrationMode::kp;
                        char label[160];
                        std::snprintf(label, sizeof label, "%s mode %zu reach %g n %d noise %g", name.c_str(),
                                      m, reach, n, noise);
                        Sweep(label, sample, fs - margin, fa[m] + margin, n, noise, mode);
                    }
        }
    }
    for (int n : {401, 4000}) {
        const FitPoints p = MakeFitPoints(n);
        FitAndPrint("benchmark points " + std::to_string(n), p.AbsZ, p.ThetaDeg, p.Request);
    }
    return 0;
}
