/*
 * Computes the impedance of a sample built from C0 and one resonant branch per mode, adds or
 * removes the effect of the test fixture, and supplies the built-in samples. BranchOf turns a mode
 * into circuit elements, on which both the lossy impedance and the loss-free susceptance rest. The
 * antiresonances are found numerically between the sorted series frequencies. The functions keep
 * no state; the material set uses them to calibrate its samples, which Preset hands out in turn.
 */
#include "simulator/samplemodel.h"

#include "simulator/materialset.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sim {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Total susceptance of the loss-free circuit at angular frequency w.
double Susceptance(const Sample& sample, double w) {
    double b = w * sample.C0;
    for (const Mode& m : sample.Modes) {
        const MotionalBranch br = BranchOf(sample, m);
        // A loss-free branch has the reactance wL - 1/(wC), and its susceptance is the negative
        // reciprocal. It has a pole at the branch's own resonance, so w must stay off the series
        // frequencies.
        b += 1 / (1 / (w * br.C) - w * br.L);
    }
    return b;
}

// The zero of the susceptance between two poles (B rises from -inf to +inf).
double SusceptanceZero(const Sample& sample, double lo, double hi) {
    // Expects a negative susceptance just above lo and a positive one at hi, without checking. 200
    // halvings go beyond the resolution of a double, so no tolerance is needed.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (Susceptance(sample, mid) < 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

// Coupling must lie strictly between 0 and 1, and SeriesHz and QMech must not be 0, or a division
// by zero follows. For single-mode-bar, k2 = 0.1225 gives C = 139.6 pF, L = 18.1 mH and R = 38
// Ohm.
MotionalBranch BranchOf(const Sample& sample, const Mode& mode) {
    const double k2 = mode.Coupling * mode.Coupling;
    const double ws = kTwoPi * mode.SeriesHz;
    MotionalBranch b;
    b.C = sample.C0 * k2 / (1 - k2);
    b.L = 1 / (ws * ws * b.C);
    b.R = ws * b.L / mode.QMech;
    return b;
}

Complex SampleImpedance(const Sample& sample, double f) {
    // The lower limit of 1 mHz keeps w above 0, where 1 / (w C) and the final reciprocal would
    // break down.
    const double w = kTwoPi * std::max(f, 1e-3);
    Complex y = Complex(w * sample.C0 * sample.TanDelta, w * sample.C0);
    for (const Mode& m : sample.Modes) {
        const MotionalBranch b = BranchOf(sample, m);
        y += 1.0 / Complex(b.R, w * b.L - 1 / (w * b.C));
    }
    return 1.0 / y;
}

Complex FixtureSeries(const Fixture& fixture, double f) {
    return Complex(fixture.SeriesR, kTwoPi * f * fixture.SeriesL);
}

Complex FixtureOpen(const Fixture& fixture, double f) {
    return Complex(0, kTwoPi * f * fixture.StrayC);
}

Complex ThroughFixture(const Fixture& fixture, Complex zDut, double f) {
    return FixtureSeries(fixture, f) + 1.0 / (FixtureOpen(fixture, f) + 1.0 / zDut);
}

Complex Compensate(const Fixture& fixture, Complex zMeasured, double f, bool open, bool shorted) {
    Complex z = zMeasured;
    // ThroughFixture adds the series part last, so it has to come off first, before the reciprocal
    // below.
    if (shorted) z -= FixtureSeries(fixture, f);
    if (open) {
        // The open measurement holds the series part too; with short
        // compensation off it stays in the admittance taken away.
        const Complex zOpen = FixtureSeries(fixture, f) + 1.0 / FixtureOpen(fixture, f);
        // With short compensation on, the series part cancels and exactly the stray admittance
        // remains, so both corrections together undo ThroughFixture.
        const Complex yOpen = 1.0 / (shorted ? zOpen - FixtureSeries(fixture, f) : zOpen);
        z = 1.0 / (1.0 / z - yOpen);
    }
    return z;
}

// At low frequency the inductances drop out and the capacitances add. The result is proportional
// to C0, which lets Calibrated start with C0 = 1 and scale afterwards.
double LowFrequencyCapacitance(const Sample& sample) {
    double c = sample.C0;
    for (const Mode& m : sample.Modes)
        c += BranchOf(sample, m).C;
    return c;
}

std::vector<double> ResonanceHz(const Sample& sample) {
    std::vector<double> f;
    for (const Mode& m : sample.Modes)
        f.push_back(m.SeriesHz);
    // A sample may list its modes in any order, but AntiresonanceHz takes neighbours as the limits
    // of its search.
    std::sort(f.begin(), f.end());
    return f;
}

std::vector<double> AntiresonanceHz(const Sample& sample) {
    const std::vector<double> fs = ResonanceHz(sample);
    std::vector<double> fa;
    for (std::size_t i = 0; i < fs.size(); ++i) {
        // The tiny offsets keep the search off the poles, so the modes need distinct frequencies.
        // Above the last mode there is no pole to stop at: hi starts at twice its frequency and
        // doubles until the C0 term makes the susceptance positive. A single mode at 100 kHz with
        // coupling 0.35 gives 106.75 kHz.
        const double lo = kTwoPi * fs[i] * (1 + 1e-12);
        double hi = i + 1 < fs.size() ? kTwoPi * fs[i + 1] * (1 - 1e-12) : 2 * kTwoPi * fs[i];
        while (i + 1 == fs.size() && Susceptance(sample, hi) < 0)
            hi *= 2;
        fa.push_back(SusceptanceZero(sample, lo, hi) / kTwoPi);
    }
    return fa;
}

std::vector<std::string> PresetNames() {
    return {"soft-pzt-disc", "hard-pzt-disc", "thickness-plate", "single-mode-bar"};
}

Sample Preset(const std::string& name) {
    Sample s;
    s.Name = name;
    if (name == "soft-pzt-disc") {
        // 10 mm x 1 mm soft PZT disc: planar mode with kp about 0.6, its first
        // overtone, thickness mode with kt about 0.48
        s.Description = "soft PZT disc 10 mm x 1 mm: C0 1.3 nF, tan delta 0.015, planar mode 200 kHz "
                        "(keff 0.52, Qm 80) with overtone 520 kHz, thickness mode 2 MHz (keff 0.45, Qm 80)";
        s.C0 = 1.3e-9;
        s.TanDelta = 0.015;
        s.Modes = {{200e3, 0.52, 80}, {520e3, 0.15, 80}, {2.0e6, 0.45, 80}};
    } else if (name == "hard-pzt-disc") {
        s.Description =
            "hard PZT disc 10 mm x 1 mm: C0 0.9 nF, tan delta 0.003, planar mode 215 kHz "
            "(keff 0.47, Qm 900) with overtone 560 kHz, thickness mode 2.1 MHz (keff 0.42, Qm 700)";
        s.C0 = 0.9e-9;
        s.TanDelta = 0.003;
        s.Modes = {{215e3, 0.47, 900}, {560e3, 0.14, 900}, {2.1e6, 0.42, 700}};
    } else if (name == "thickness-plate") {
        s.Description = "soft PZT plate 20 mm x 20 mm x 0.5 mm: C0 10 nF, tan delta 0.018, weak length "
                        "mode 80 kHz (keff 0.25, Qm 70), thickness mode 4 MHz (keff 0.46, Qm 75)";
        s.C0 = 10e-9;
        s.TanDelta = 0.018;
        s.Modes = {{80e3, 0.25, 70}, {4.0e6, 0.46, 75}};
    } else if (name == "single-mode-bar") {
        // One mode and a loss-free C0: exactly the four-element equivalent
        // circuit, for checking fits against known R1, L1, C1, C0.
        s.Description = "PZT bar with one length mode: C0 1 nF without dielectric loss, mode 100 kHz "
                        "(keff 0.35, Qm 300)";
        s.C0 = 1e-9;
        s.TanDelta = 0;
        s.Modes = {{100e3, 0.35, 300}};
    } else if (const auto set = MaterialSetNames(); std::find(set.begin(), set.end(), name) != set.end()) {
        // The model already carries its own name and description, so s is dropped.
        return MaterialSetSample(name).Model;
    } else {
        throw std::invalid_argument("unknown sample preset: " + name);
    }
    return s;
}

Sample DefaultSample() {
    return Preset("soft-pzt-disc");
}

Fixture PresetFixture(const std::string& name) {
    const auto set = MaterialSetNames();
    // Does not throw: an unknown name gets the default fixture, so it is Preset that has to reject
    // it.
    return std::find(set.begin(), set.end(), name) != set.end() ? Fixture{} : DefaultFixture();
}

Fixture DefaultFixture() {
    // In member order: 2 pF stray capacitance, 0.05 Ohm and 30 nH.
    return Fixture{2e-12, 0.05, 30e-9};
}

} // namespace sim
