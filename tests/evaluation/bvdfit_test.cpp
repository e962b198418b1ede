// The equivalent-circuit fit against the simulator's sample model, whose
// branch elements are known, and the coupling formulas of the fit.
#include "evaluation/bvdfit.h"
#include "simulator/samplemodel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Spectrum {
    std::vector<TFastPoint> AbsZ, ThetaDeg;
    double FromKHz = 0, ToKHz = 0; // just outside the first and last point
};

// n points of the bare sample from lo to hi (Hz), |Z| with relative and theta
// with absolute (rad) normal noise of the given size, as the simulated
// analyzer makes it.
Spectrum Sweep(const sim::Sample& sample, double lo, double hi, int n, double noise, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal(0, 1);
    Spectrum s;
    for (int i = 0; i < n; ++i) {
        const double f = lo + (hi - lo) * i / (n - 1);
        std::complex<double> z = sim::SampleImpedance(sample, f);
        if (noise > 0)
            z = std::polar(std::abs(z) * (1 + noise * normal(rng)), std::arg(z) + noise * normal(rng));
        s.AbsZ.push_back({f / 1e3, std::abs(z)});
        s.ThetaDeg.push_back({f / 1e3, std::arg(z) * 180 / std::numbers::pi});
    }
    const double step = (hi - lo) / (n - 1) / 1e3;
    s.FromKHz = lo / 1e3 - step / 2;
    s.ToKHz = hi / 1e3 + step / 2;
    return s;
}

// The extreme of the model's |Z| near f (Hz): a fine scan and golden section.
double ModelExtreme(const sim::Sample& sample, double f, double halfWidth, double sign) {
    auto v = [&](double x) { return sign * std::abs(sim::SampleImpedance(sample, x)); };
    double a = f - halfWidth, b = f + halfWidth;
    constexpr int kScan = 20000;
    int best = 0;
    for (int i = 1; i <= kScan; ++i)
        if (v(a + (b - a) * i / kScan) > v(a + (b - a) * best / kScan)) best = i;
    const double step = (b - a) / kScan;
    a = a + (best - 1) * step;
    b = a + 2 * step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 200; ++i) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        (v(x1) > v(x2) ? b : a) = v(x1) > v(x2) ? x2 : x1;
    }
    return 0.5 * (a + b);
}

double Rel(double value, double truth) {
    return std::abs(value / truth - 1);
}

struct FitCase {
    const char* name;
    const char* preset;
    int mode;          // the mode's place in the preset
    double noise;      // relative
    double elementTol; // R1, L1, C1 (and C0 on the single-mode sample)
    double freqTol;    // fs, and fp or fm, fn
    bool exactCircuit; // the sample is the four-element circuit itself
};

class BvdFitOnModel : public ::testing::TestWithParam<FitCase> {};

TEST_P(BvdFitOnModel, RecoversTheBranch) {
    const FitCase& c = GetParam();
    const sim::Sample sample = sim::Preset(c.preset);
    const sim::Mode& mode = sample.Modes[c.mode];
    const sim::MotionalBranch truth = sim::BranchOf(sample, mode);
    const double fs = mode.SeriesHz;
    const double fa = sim::AntiresonanceHz(sample)[c.mode];
    // 401 points across the mode: from below the resonance to above the antiresonance
    const double margin = 0.5 * (fa - fs);
    const Spectrum s = Sweep(sample, fs - margin, fa + margin, 401, c.noise);

    BvdFitRequest request;
    request.FromKHz = s.FromKHz;
    request.ToKHz = s.ToKHz;
    const BvdFit fit = FitBvd(s.AbsZ, s.ThetaDeg, request);
    EXPECT_EQ(fit.Points, 401);

    EXPECT_LT(Rel(fit.Circuit.R1, truth.R), c.elementTol) << fit.Circuit.R1 << " vs " << truth.R;
    EXPECT_LT(Rel(fit.Circuit.L1, truth.L), c.elementTol) << fit.Circuit.L1 << " vs " << truth.L;
    EXPECT_LT(Rel(fit.Circuit.C1, truth.C), c.elementTol) << fit.Circuit.C1 << " vs " << truth.C;
    EXPECT_LT(Rel(fit.FsKHz * 1e3, fs), c.freqTol) << fit.FsKHz;
    if (c.exactCircuit) {
        EXPECT_LT(Rel(fit.Circuit.C0, sample.C0), c.elementTol) << fit.Circuit.C0;
        EXPECT_LT(Rel(fit.FpKHz * 1e3, fs * std::sqrt(1 + truth.C / sample.C0)), c.freqTol) << fit.FpKHz;
        EXPECT_LT(Rel(fit.QmModel, mode.QMech), c.elementTol) << fit.QmModel;
        EXPECT_NEAR(fit.KEffPercent, 100 * mode.Coupling, 100 * c.elementTol);
    } else {
        // the other modes add to the capacitance seen in the window
        const double fm = ModelExtreme(sample, fs, 0.3 * margin, -1);
        const double fn = ModelExtreme(sample, fa, 0.3 * margin, +1);
        EXPECT_LT(Rel(fit.FmKHz * 1e3, fm), c.freqTol) << fit.FmKHz << " vs " << fm;
        EXPECT_LT(Rel(fit.FnKHz * 1e3, fn), c.freqTol) << fit.FnKHz << " vs " << fn;
    }
    // fm, fn of the fitted curve lie beside fs, fp; never a NaN anywhere
    EXPECT_LT(fit.FmKHz, fit.FnKHz);
    EXPECT_TRUE(std::isfinite(fit.RelativeRms));
    EXPECT_LT(fit.RelativeRms, c.exactCircuit && c.noise == 0 ? 1e-8 : 0.05);
    ASSERT_TRUE(fit.QmBandwidth.has_value());
    EXPECT_LT(Rel(*fit.QmBandwidth, mode.QMech), 0.25) << *fit.QmBandwidth;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BvdFitOnModel,
    ::testing::Values(FitCase{"single_mode_noise_off", "single-mode-bar", 0, 0, 1e-3, 1e-5, true},
                      FitCase{"single_mode_noise_1e3", "single-mode-bar", 0, 1e-3, 0.02, 1e-4, true},
                      FitCase{"soft_disc_planar", "soft-pzt-disc", 0, 0, 0.01, 1e-4, false},
                      FitCase{"hard_disc_planar_high_qm", "hard-pzt-disc", 0, 0, 0.01, 1e-4, false},
                      FitCase{"thickness_plate", "thickness-plate", 1, 0, 0.01, 1e-4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A loss is never negative. Without compensation the fixture's leads pull the
// free fit of the single-mode bar to a negative loss of C0; the fit then
// keeps C0 lossless and still follows the measurement.
TEST(BvdFit, LossOfC0IsNeverNegative) {
    const sim::Sample bar = sim::Preset("single-mode-bar");
    const sim::Fixture fixture = sim::DefaultFixture();
    const double fs = sim::ResonanceHz(bar)[0];
    struct Case {
        const char* name;
        bool throughFixture;
        double noise;
    };
    const Case cases[] = {{"bare, noise off", false, 0},
                          {"uncompensated, noise off", true, 0},
                          {"uncompensated, noise 1e-3", true, 1e-3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spectrum s = Sweep(bar, 0.9 * fs, 1.15 * fs, 401, c.noise);
        if (c.throughFixture) {
            for (std::size_t i = 0; i < s.AbsZ.size(); ++i) {
                const double f = s.AbsZ[i].X * 1e3;
                const std::complex<double> z = sim::ThroughFixture(
                    fixture, std::polar(s.AbsZ[i].Y, s.ThetaDeg[i].Y * std::numbers::pi / 180), f);
                s.AbsZ[i].Y = std::abs(z);
                s.ThetaDeg[i].Y = std::arg(z) * 180 / std::numbers::pi;
            }
        }
        const BvdFit fit = FitBvd(s.AbsZ, s.ThetaDeg, {s.FromKHz, s.ToKHz, VibrationMode::k31});
        EXPECT_GE(fit.Circuit.TanDelta, 0);
        EXPECT_LT(fit.RelativeRms, 0.05);
        EXPECT_LT(Rel(fit.FsKHz * 1e3, fs), 1e-3);
    }
}

TEST(BvdFit, RefusesWithAMessage) {
    const sim::Sample disc = sim::DefaultSample();
    struct Case {
        const char* name;
        Spectrum spectrum;
        double fromKHz, toKHz;
        const char* message;
    };
    const Spectrum below = Sweep(disc, 1e3, 50e3, 401, 0);
    const Spectrum across = Sweep(disc, 150e3, 280e3, 401, 0);
    // a capacitor with loss only: the conductance rises to the window's edge
    const Case cases[] = {
        {"no resonance below the first mode", below, below.FromKHz, below.ToKHz, kBvdNoResonance},
        {"five points across the mode", Sweep(disc, 180e3, 250e3, 5, 0), 179, 251, kBvdTooFewPoints},
        {"seven points inside the window", across, 199.9, 202.2, kBvdTooFewPoints},
        {"the window holds only the rise to the resonance", across, 150, 199, kBvdNoResonance},
        {"an empty window", across, 300, 400, kBvdTooFewPoints},
    };
    for (const Case& c : cases) {
        BvdFitRequest request;
        request.FromKHz = c.fromKHz;
        request.ToKHz = c.toKHz;
        try {
            FitBvd(c.spectrum.AbsZ, c.spectrum.ThetaDeg, request);
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const BvdFitRefused& refused) {
            EXPECT_STREQ(refused.what(), c.message) << c.name;
        }
    }
}

TEST(BvdFit, TracesOfDifferentPointsAreRefused) {
    Spectrum s = Sweep(sim::DefaultSample(), 180e3, 250e3, 401, 0);
    s.ThetaDeg.pop_back();
    BvdFitRequest request{s.FromKHz, s.ToKHz};
    EXPECT_THROW(FitBvd(s.AbsZ, s.ThetaDeg, request), BvdFitRefused);
}

TEST(BvdFit, CurveFollowsTheCircuit) {
    const BvdCircuit c{10, 0.01, 1e-10, 1e-9};
    const BvdCurve curve = BvdCurvePoints(c, 100, 200, 11);
    ASSERT_EQ(curve.AbsZ.size(), 11u);
    EXPECT_DOUBLE_EQ(curve.AbsZ.front().X, 100);
    EXPECT_DOUBLE_EQ(curve.AbsZ.back().X, 200);
    // series resonance 159.155 kHz: capacitive below, inductive above, |Z| = R1 there
    EXPECT_LT(curve.ThetaDeg.front().Y, -80);
    const double fs = 1 / (2 * std::numbers::pi * std::sqrt(c.L1 * c.C1));
    EXPECT_NEAR(std::abs(BvdImpedance(c, fs)),
                1 / std::abs(1.0 / 10.0 + std::complex<double>(0, 2 * std::numbers::pi * fs * c.C0)), 1e-9);
}

// The impedance of the circuit is the complex division's to the last bit,
// from small to large elements and frequencies.
TEST(BvdFit, ImpedanceIsTheComplexQuotientBitForBit) {
    std::mt19937 rng(11);
    auto logUniform = [&](double lo, double hi) {
        return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(rng));
    };
    for (int i = 0; i < 100000; ++i) {
        const BvdCircuit c{logUniform(1e-3, 1e6), logUniform(1e-9, 1e2), logUniform(1e-15, 1e-6),
                           logUniform(1e-13, 1e-5), i % 4 ? logUniform(1e-6, 0.2) : 0.0};
        const double f = logUniform(1, 1e9);
        const double w = 2 * std::numbers::pi * f;
        const std::complex<double> branch(c.R1, w * c.L1 - 1 / (w * c.C1));
        const std::complex<double> z = 1.0 / (w * c.C0 * std::complex<double>(c.TanDelta, 1) + 1.0 / branch);
        const std::complex<double> fast = BvdImpedance(c, f);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.real()), std::bit_cast<std::uint64_t>(z.real())) << i;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.imag()), std::bit_cast<std::uint64_t>(z.imag())) << i;
    }
}

// The fit keeps its working memory from one fit to the next; what ran before
// never changes a result: each fit after others equals the same fit on a
// fresh thread, bit for bit.
TEST(BvdFit, EarlierFitsLeaveNoTrace) {
    const sim::Sample disc = sim::DefaultSample();
    const sim::Sample bar = sim::Preset("single-mode-bar");
    const double fs = sim::ResonanceHz(bar)[0];
    Spectrum lossless = Sweep(bar, 0.9 * fs, 1.15 * fs, 401, 0); // fitted with a lossless C0
    for (std::size_t i = 0; i < lossless.AbsZ.size(); ++i) {
        const std::complex<double> z = sim::ThroughFixture(
            sim::DefaultFixture(),
            std::polar(lossless.AbsZ[i].Y, lossless.ThetaDeg[i].Y * std::numbers::pi / 180),
            lossless.AbsZ[i].X * 1e3);
        lossless.AbsZ[i].Y = std::abs(z);
        lossless.ThetaDeg[i].Y = std::arg(z) * 180 / std::numbers::pi;
    }
    const std::vector<Spectrum> spectra = {
        Sweep(disc, 180e3, 250e3, 401, 1e-3),   Sweep(disc, 180e3, 250e3, 4000, 1e-3), lossless,
        Sweep(disc, 180e3, 250e3, 70000, 1e-3), // more points than the fit keeps memory for
        Sweep(disc, 180e3, 250e3, 50, 0),
    };
    auto fitOf = [](const Spectrum& s) { return FitBvd(s.AbsZ, s.ThetaDeg, {s.FromKHz, s.ToKHz}); };
    auto bits = [](const BvdFit& f) {
        return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(f.Circuit.R1),
                                          std::bit_cast<std::uint64_t>(f.Circuit.L1),
                                          std::bit_cast<std::uint64_t>(f.Circuit.C1),
                                          std::bit_cast<std::uint64_t>(f.Circuit.C0),
                                          std::bit_cast<std::uint64_t>(f.Circuit.TanDelta),
                                          std::bit_cast<std::uint64_t>(f.FmKHz),
                                          std::bit_cast<std::uint64_t>(f.FnKHz),
                                          std::bit_cast<std::uint64_t>(f.RelativeRms),
                                          static_cast<std::uint64_t>(f.Evaluations)};
    };
    std::vector<std::vector<std::uint64_t>> alone;
    for (const Spectrum& s : spectra)
        std::thread([&] { alone.push_back(bits(fitOf(s))); }).join();
    EXPECT_EQ(fitOf(lossless).Circuit.TanDelta, 0);
    for (const std::vector<std::size_t>& order :
         {std::vector<std::size_t>{0, 1, 2, 3, 4, 0}, std::vector<std::size_t>{4, 3, 2, 1, 0, 2, 1}}) {
        std::thread([&] {
            for (const std::size_t i : order)
                EXPECT_EQ(bits(fitOf(spectra[i])), alone[i]) << "spectrum " << i;
        }).join();
    }
}

// The mode coupling factor reported by the fit, for each formula.
TEST(FitCoupling, Formulas) {
    // the tabulated root of the radial equation: eta1 = 2.049 for a Poisson ratio of 0.30
    EXPECT_NEAR(PlanarRoot(0.30), 2.049, 0.001);
    // it rises with the Poisson ratio
    EXPECT_LT(PlanarRoot(0.25), PlanarRoot(0.30));
    EXPECT_LT(PlanarRoot(0.30), PlanarRoot(0.31));

    struct Case {
        const char* name;
        VibrationMode mode;
        double fs, fp; // kHz
        double kPercent;
        double tol;
    };
    const Case cases[] = {
        // closed forms, worked example fr = 100 kHz, fa = 110 kHz
        {"k31 100/110", VibrationMode::k31, 100, 110, 46.35, 0.01},
        {"k33 100/110", VibrationMode::k33, 100, 110, 45.31, 0.01},
        {"kt 100/110", VibrationMode::kt, 100, 110, 45.31, 0.01},
        // planar, Poisson ratio 0.31: the published approximation
        // kp^2 = 2.51 (fa - fr) / fa - ((fa - fr) / fa)^2 gives 15.73 % and 46.90 %
        {"kp 100/101", VibrationMode::kp, 100, 101, 15.73, 0.1},
        {"kp 100/110", VibrationMode::kp, 100, 110, 46.90, 0.3},
    };
    for (const Case& c : cases) {
        const std::optional<double> k = c.mode == VibrationMode::kp ? PlanarCouplingBessel(c.fs, c.fp, 0.31)
                                                                    : ModeCouplingFactor(c.fs, c.fp, c.mode);
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_NEAR(100 * *k, c.kPercent, c.tol) << c.name;
    }
    EXPECT_FALSE(PlanarCouplingBessel(100, 100, 0.31).has_value());
    EXPECT_FALSE(PlanarCouplingBessel(100, 200, 0.31).has_value()); // beyond the first radial mode
    EXPECT_FALSE(PlanarCouplingBessel(100, 110, 0.6).has_value());
}

// The disc's admittance, Y ~ (1 - kp^2) + kp^2 (1 + sigma) J1(x) / (x J0(x) - (1 - sigma) J1(x)),
// has its zero at the antiresonance; the Bessel relation must give back kp.
TEST(FitCoupling, PlanarRelationInvertsTheDiscAdmittance) {
    for (const double sigma : {0.25, 0.31, 0.36})
        for (const double kp : {0.2, 0.45, 0.6, 0.7}) {
            const double eta1 = PlanarRoot(sigma);
            auto y = [&](double x) {
                const double j1 = std::cyl_bessel_j(1.0, x);
                return (1 - kp * kp) +
                       kp * kp * (1 + sigma) * j1 / (x * std::cyl_bessel_j(0.0, x) - (1 - sigma) * j1);
            };
            // between the resonance (pole) and the first zero of J1 the admittance rises through 0
            double lo = eta1 * (1 + 1e-9), hi = 3.8;
            for (int i = 0; i < 200; ++i)
                ((y(0.5 * (lo + hi)) < 0) ? lo : hi) = 0.5 * (lo + hi);
            const double fa = 100 * 0.5 * (lo + hi) / eta1;
            const auto k = PlanarCouplingBessel(100, fa, sigma);
            ASSERT_TRUE(k.has_value());
            EXPECT_NEAR(*k, kp, 1e-6) << "sigma " << sigma << ", kp " << kp;
        }
}

TEST(FitCoupling, PlanarModeReportsBothForms) {
    const sim::Sample disc = sim::DefaultSample();
    const double fs = disc.Modes[0].SeriesHz, fa = sim::AntiresonanceHz(disc)[0];
    const Spectrum s = Sweep(disc, fs - 0.5 * (fa - fs), fa + 0.5 * (fa - fs), 401, 0);
    BvdFitRequest request{s.FromKHz, s.ToKHz, VibrationMode::kp, 0.31};
    const BvdFit fit = FitBvd(s.AbsZ, s.ThetaDeg, request);
    ASSERT_TRUE(fit.KModePercent && fit.KpApproxPercent);
    EXPECT_NEAR(*fit.KModePercent, 100 * *PlanarCouplingBessel(fit.FsKHz, fit.FpKHz, 0.31), 1e-9);
    EXPECT_NEAR(*fit.KpApproxPercent, 100 * *ModeCouplingFactor(fit.FsKHz, fit.FpKHz, VibrationMode::kp),
                1e-9);
    request.Mode = VibrationMode::kt;
    EXPECT_FALSE(FitBvd(s.AbsZ, s.ThetaDeg, request).KpApproxPercent.has_value());
}

} // namespace
