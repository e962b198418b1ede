#include "simulator/analyzer.h"
#include "simulator/samplemodel.h"
#include "tests/support/realtext.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace sim;

constexpr double kTwoPi = 2 * std::numbers::pi;

TEST(SampleModel, BranchFollowsFrequencyCouplingAndQuality) {
    const Sample s = DefaultSample();
    for (const Mode& m : s.Modes) {
        const MotionalBranch b = BranchOf(s, m);
        EXPECT_NEAR(1 / (kTwoPi * std::sqrt(b.L * b.C)), m.SeriesHz, m.SeriesHz * 1e-12);
        EXPECT_NEAR(kTwoPi * m.SeriesHz * b.L / b.R, m.QMech, 1e-9);
        // the mode alone: keff^2 = 1 - fs^2 / fa^2 with fa^2 = fs^2 (1 + C / C0)
        const double fa = m.SeriesHz * std::sqrt(1 + b.C / s.C0);
        EXPECT_NEAR(1 - (m.SeriesHz * m.SeriesHz) / (fa * fa), m.Coupling * m.Coupling, 1e-12);
    }
}

TEST(SampleModel, DefaultSampleIsTheTenMillimetreDisc) {
    const Sample s = DefaultSample();
    EXPECT_NEAR(s.C0, 1.3e-9, 1e-15);
    EXPECT_NEAR(s.TanDelta, 0.015, 1e-12);
    const auto fs = ResonanceHz(s);
    const auto fa = AntiresonanceHz(s);
    ASSERT_EQ(fs.size(), 3u);
    ASSERT_EQ(fa.size(), 3u);
    // planar mode near 200 kHz, thickness mode near 2 MHz; each antiresonance
    // lies above its resonance and below the next one
    EXPECT_NEAR(fs[0], 200e3, 1);
    EXPECT_NEAR(fs[2], 2e6, 1);
    for (std::size_t i = 0; i < fs.size(); ++i) {
        EXPECT_GT(fa[i], fs[i]);
        if (i + 1 < fs.size()) {
            EXPECT_LT(fa[i], fs[i + 1]);
        }
    }
}

TEST(SampleModel, LossFreeAntiresonanceIsAZeroOfTheSusceptance) {
    Sample s = DefaultSample();
    s.TanDelta = 0;
    for (Mode& m : s.Modes)
        m.QMech = 1e12;
    for (const double fa : AntiresonanceHz(s)) {
        // |Z| peaks sharply there: far above its value 1 % away
        const double peak = std::abs(SampleImpedance(s, fa));
        EXPECT_GT(peak, 1e3 * std::abs(SampleImpedance(s, fa * 1.01)));
    }
}

TEST(SampleModel, CompensationRemovesTheFixture) {
    const Sample s = DefaultSample();
    const Fixture fx = DefaultFixture();
    for (const double f : {40.0, 1e3, 200e3, 5e6, 110e6}) {
        const Complex dut = SampleImpedance(s, f);
        const Complex measured = ThroughFixture(fx, dut, f);
        EXPECT_NEAR(std::abs(Compensate(fx, measured, f, true, true) - dut) / std::abs(dut), 0, 1e-9) << f;
        if (f >= 5e6) { // the fixture shows where the sample's impedance is small
            EXPECT_GT(std::abs(measured - dut) / std::abs(dut), 1e-3) << f;
        }
    }
}

TEST(SampleModel, PresetsAreKnownByName) {
    for (const std::string& name : PresetNames())
        EXPECT_EQ(Preset(name).Name, name);
    EXPECT_THROW(Preset("quartz"), std::invalid_argument);
}

std::vector<double> TraceValues(AnalyzerInterpreter& a, const char* trace) {
    const auto reply = a.Execute(std::string("TRAC ") + trace + ";OUTPDTRC?");
    std::vector<double> all, first;
    const std::string& t = reply->Text;
    for (std::size_t pos = 0; pos < t.size();) {
        std::size_t end = t.find_first_of(",\n", pos);
        all.push_back(RealText(t.substr(pos, end - pos)));
        pos = end + 1;
    }
    for (std::size_t i = 0; i < all.size(); i += 2)
        first.push_back(all[i]);
    return first;
}

void CompensateFixture(AnalyzerInterpreter& a) {
    a.Execute("COMA");
    a.Execute("COMB");
    a.Execute("COMSTA ON;COMSTB ON;POIN 401");
}

// The swept |Z| of the default sample, compensated as the program does it,
// has its extremes within one sweep step of the model's frequencies.
TEST(SampleModel, SweptExtremesLieAtResonanceAndAntiresonance) {
    AnalyzerInterpreter a;
    CompensateFixture(a);
    const Sample s = DefaultSample();
    const double fs = ResonanceHz(s)[0], fa = AntiresonanceHz(s)[0];
    a.Execute("STAR 150000;STOP 280000;MEAS IMPH;SING");
    const auto f = a.SweepFrequencies();
    const auto z = TraceValues(a, "A");
    ASSERT_EQ(z.size(), 401u);
    const double step = f[1] - f[0];
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    EXPECT_LE(std::abs(f[lo - z.begin()] - fs), step);
    EXPECT_LE(std::abs(f[hi - z.begin()] - fa), step);
}

// The spot measurement at 1 kHz gives C0 plus the motional capacitances.
TEST(SampleModel, OneKilohertzCapacitanceIsC0PlusMotionalCapacitances) {
    AnalyzerInterpreter a;
    CompensateFixture(a);
    a.Execute("CENT 1000.000;SPAN 0;SING");
    const auto z = TraceValues(a, "A");
    const auto theta = TraceValues(a, "B");
    ASSERT_EQ(z.size(), 401u);
    EXPECT_EQ(z.front(), z.back()); // zero span: the same frequency at every point
    const double t = theta[0] * std::numbers::pi / 180;
    const double c = -1 / (kTwoPi * 1000 * z[0] * std::sin(t));
    const double expected = LowFrequencyCapacitance(DefaultSample());
    EXPECT_NEAR(c / expected, 1, 1e-3);
    EXPECT_GT(expected, DefaultSample().C0 * 1.3); // the motional part is not negligible
    EXPECT_NEAR(std::abs(std::cos(t) / std::sin(t)), 0.015 * DefaultSample().C0 / expected, 1e-3);
}

} // namespace
