// The material set: each sample's resonances and free capacitance follow
// from the simulated material's constants, and its model holds them.
#include "simulator/materialset.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace sim;

// Expected values from an independent calculation with mpmath (30 digits,
// its own Bessel functions and root finder) from the material's constants:
// rho 7750 kg/m³, s11E 16.4e-12, s12E -5.74e-12, s33E 18.8e-12 m²/N, d31
// -171e-12, d33 374e-12 C/N, eps33T 1700, kt 0.486, c33D 14.7e10 N/m²:
//   sigma = 0.35, k31 = 0.3441718615, kp = 0.6037173822, k33 = 0.703062367;
//   disc D 10, t 1: fs = eta1/(pi D)/sqrt(rho s11E (1 - sigma²)), fp from the
//     planar frequency equation at kp, overtone eta2/eta1 fs = 2.596252862 fs;
//   bar l 15, w 3, t 1: fs = 1/(2 l sqrt(rho s11E)), fp from the k31 relation;
//   rod l 15, d 6: fp = 1/(2 l sqrt(rho s33E (1 - k33²))), fs from the k33 relation;
//   plate t 1, A 100: fp = sqrt(c33D/rho)/(2 t), fs from the kt relation;
//   C = eps33T eps0 area / electrode distance.
TEST(MaterialSet, SamplesHoldTheMaterialsResonances) {
    struct Case {
        const char* preset;
        double fs, fp, overtone, c;
    };
    const Case cases[] = {
        {"material-disc", 198204.8638, 233981.9141, 514589.9448, 1.182190684e-9},
        {"material-bar", 93498.78558, 98329.79472, 0, 6.773453677e-10},
        {"material-rod", 91587.60408, 122800.7649, 0, 2.837257641e-11},
        {"material-plate", 1946566.462, 2177598.559, 0, 1.505211928e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const SetSample s = MaterialSetSample(c.preset);
        EXPECT_NEAR(s.FsHz / c.fs, 1, 1e-9);
        EXPECT_NEAR(s.FpHz / c.fp, 1, 1e-9);
        EXPECT_NEAR(s.FreeCapacitanceF / c.c, 1, 1e-9);
        if (c.overtone) {
            EXPECT_NEAR(s.OvertoneHz / c.overtone, 1, 1e-9);
        }
        // the model: series resonances, the first antiresonance of the whole
        // circuit, the capacitance far below
        EXPECT_NEAR(ResonanceHz(s.Model)[0] / c.fs, 1, 1e-9);
        EXPECT_NEAR(AntiresonanceHz(s.Model)[0] / c.fp, 1, 1e-9);
        EXPECT_NEAR(LowFrequencyCapacitance(s.Model) / c.c, 1, 1e-9);
        if (c.overtone) {
            EXPECT_NEAR(ResonanceHz(s.Model)[1] / c.overtone, 1, 1e-9);
        }
        // far below the modes the loss tangent is the material's; the motional
        // branches add R1 w C1 = (f/fs)/Qm times their share of the capacitance:
        // at 1 kHz at most 1/91.6/80 x 0.5 = 7e-5 (the rod)
        const Complex y = 1.0 / SampleImpedance(s.Model, 1e3);
        EXPECT_NEAR(y.real() / y.imag(), 0.02, 7e-5);
        // by its name as a preset, on a fixture without parasitics
        EXPECT_EQ(Preset(c.preset).Modes.size(), s.Model.Modes.size());
        EXPECT_EQ(PresetFixture(c.preset).StrayC, 0);
    }
    const SimulatedMaterial m = MaterialOfSet();
    EXPECT_NEAR(m.Poisson(), 0.35, 1e-12);
    EXPECT_NEAR(m.K31(), 0.3441718615, 1e-9);
    EXPECT_NEAR(m.Kp(), 0.6037173822, 1e-9);
    EXPECT_NEAR(m.K33(), 0.703062367, 1e-9);
    EXPECT_GT(PresetFixture("soft-pzt-disc").StrayC, 0);
    EXPECT_THROW(MaterialSetSample("material-shear"), std::invalid_argument);
}

} // namespace
