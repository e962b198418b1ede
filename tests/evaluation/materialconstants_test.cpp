// Material constants from the standard resonators: worked examples per
// shape, the disc's Poisson ratio from its overtone, refusals, the card.
#include "evaluation/materialconstants.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

std::map<std::string, double> ByName(const ResonatorConstants& r) {
    std::map<std::string, double> m;
    for (const MaterialConstant& c : r.Constants)
        m[c.Symbol] = c.Value;
    return m;
}

ResonatorInput Disc() {
    ResonatorInput in;
    in.Shape = ResonatorShape::Disc;
    in.DiameterMM = 10;
    in.ThicknessMM = 1;
    in.Poisson = 0.31;
    in.DensityKgM3 = 7800;
    in.FsHz = 200e3;
    in.FpHz = 236e3;
    in.CapacitanceF = 1.6e-9;
    in.QMech = 80;
    in.TanDelta = 0.015;
    return in;
}

ResonatorInput Bar() {
    ResonatorInput in;
    in.Shape = ResonatorShape::Bar;
    in.LengthMM = 15;
    in.WidthMM = 3;
    in.ThicknessMM = 1;
    in.DensityKgM3 = 7800;
    in.FsHz = 95e3;
    in.FpHz = 101e3;
    in.CapacitanceF = 0.6e-9;
    return in;
}

ResonatorInput Rod() {
    ResonatorInput in;
    in.Shape = ResonatorShape::Rod;
    in.LengthMM = 15;
    in.DiameterMM = 6;
    in.DensityKgM3 = 7800;
    in.FsHz = 98e3;
    in.FpHz = 124e3;
    in.CapacitanceF = 40e-12;
    return in;
}

ResonatorInput Plate() {
    ResonatorInput in;
    in.Shape = ResonatorShape::Plate;
    in.ThicknessMM = 1;
    in.AreaMM2 = 100;
    in.DensityKgM3 = 7800;
    in.FsHz = 1.95e6;
    in.FpHz = 2.2e6;
    in.CapacitanceF = 1.5e-9;
    return in;
}

ResonatorInput Shear() {
    ResonatorInput in;
    in.Shape = ResonatorShape::Shear;
    in.ThicknessMM = 1;
    in.LengthMM = 10;
    in.WidthMM = 5;
    in.Eps11Rel = 1700;
    in.DensityKgM3 = 7800;
    in.FsHz = 900e3;
    in.FpHz = 1.25e6;
    return in;
}

// Expected values from an independent calculation with mpmath (30 digits,
// its own Bessel functions and root finder), density 7800 kg/m³, eps0
// 8.8541878128e-12 F/m:
//   disc D 10 mm, t 1 mm, sigma 0.31, fs 200 kHz, fp 236 kHz, C 1.6 nF:
//     eta1 = root of eta J0(eta) = (1 - sigma) J1(eta) = 2.055061568,
//     kp from kp²/(1 - kp²) = ((1 - sigma) J1(x) - x J0(x)) / ((1 + sigma) J1(x)), x = eta1 fp/fs,
//     s11E = eta1² / (pi² D² fs² rho (1 - sigma²)), eps33T = C t / (eps0 pi D²/4),
//     d31 = -kp sqrt((1 - sigma)/2 eps33T eps0 s11E), g31 = d31 / (eps0 eps33T)
//   bar l 15 mm, w 3 mm, t 1 mm, fs 95 kHz, fp 101 kHz, C 0.6 nF:
//     k31²/(1 - k31²) = (pi/2)(fp/fs) tan((pi/2)(fp - fs)/fs), s11E = 1/(4 rho l² fs²),
//     s11D = s11E (1 - k31²), eps33T = C t / (eps0 l w), d31 = -k31 sqrt(eps33T eps0 s11E)
//   rod l 15 mm, d 6 mm, fs 98 kHz, fp 124 kHz, C 40 pF:
//     k33² = (pi/2)(fs/fp) tan((pi/2)(fp - fs)/fp), s33D = 1/(4 rho l² fp²), s33E = s33D/(1 - k33²),
//     eps33T = C l / (eps0 pi d²/4), d33 = k33 sqrt(eps33T eps0 s33E)
//   plate t 1 mm, A 100 mm², fs 1.95 MHz, fp 2.2 MHz, C 1.5 nF: kt as k33, c33D = 4 rho t² fp²
//   shear t 1 mm, eps11 1700, fs 0.9 MHz, fp 1.25 MHz: k15 as k33, c55D = 4 rho t² fp²,
//     s55E = 1/(c55D (1 - k15²)), d15 = k15 sqrt(eps11 eps0 s55E), g15 = d15/(eps0 eps11)
TEST(MaterialConstants, WorkedExamplesPerShape) {
    struct Case {
        const char* name;
        ResonatorInput input;
        std::map<std::string, double> expected;
    };
    const Case cases[] = {
        {"disc",
         Disc(),
         {{"kp", 0.6005702392},
          {"sigma", 0.31},
          {"s11E", 1.517312199e-11},
          {"Np", 2000.0},
          {"eps33T", 2300.813259},
          {"d31", -1.961218044e-10},
          {"g31", -0.009627106559},
          {"Qm", 80},
          {"tan_delta", 0.015}}},
        {"bar",
         Bar(),
         {{"k31", 0.377533659},
          {"s11E", 1.57839493e-11},
          {"s11D", 1.353423675e-11},
          {"N31", 1425.0},
          {"eps33T", 1505.878756},
          {"d31", -1.731940166e-10},
          {"g31", -0.01298955124}}},
        {"rod",
         Rod(),
         {{"k33", 0.6514106357},
          {"s33E", 1.609349272e-11},
          {"s33D", 9.26444735e-12},
          {"N33", 1470.0},
          {"eps33T", 2396.680478},
          {"d33", 3.8067945e-10},
          {"g33", 0.01793909645}}},
        {"plate",
         Plate(),
         {{"kt", 0.5011965386}, {"c33D", 1.51008e+11}, {"Nt", 1950.0}, {"eps33T", 1694.113601}}},
        {"shear",
         Shear(),
         {{"k15", 0.7295174186},
          {"s55E", 4.384914575e-11},
          {"c55D", 4.875e+10},
          {"N15", 900.0},
          {"d15", 5.926728871e-10},
          {"g15", 0.03937471369}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResonatorConstants r = ComputeResonatorConstants(c.input);
        const auto got = ByName(r);
        EXPECT_EQ(got.size(), c.expected.size());
        for (const auto& [symbol, value] : c.expected) {
            ASSERT_TRUE(got.count(symbol)) << symbol;
            EXPECT_NEAR(got.at(symbol) / value, 1, 1e-8) << symbol;
        }
        EXPECT_TRUE(r.Notes.empty());
        for (const MaterialConstant& k : r.Constants)
            EXPECT_FALSE(k.Unit.empty()) << k.Symbol;
    }
}

// Without a capacitance the constants that need the permittivity are left
// out, with a note; the others stay.
TEST(MaterialConstants, LeavesOutWhatNeedsTheCapacitance) {
    ResonatorInput in = Bar();
    in.CapacitanceF.reset();
    const ResonatorConstants r = ComputeResonatorConstants(in);
    const auto got = ByName(r);
    EXPECT_EQ(got.count("eps33T") + got.count("d31") + got.count("g31"), 0u);
    EXPECT_NEAR(got.at("k31"), 0.377533659, 1e-9);
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_NE(r.Notes[0].find("eps33T, d31, g31"), std::string::npos);
}

// The roots of the radial equation and the Poisson ratio from the ratio of
// the first overtone to the fundamental (mpmath: eta2(0.31) = 5.391279389,
// ratio 2.623415021; ratio 2.62 gives sigma 0.3149143982 and then kp
// 0.6008737931 for the worked disc).
TEST(MaterialConstants, PoissonRatioFromTheOvertone) {
    EXPECT_NEAR(PlanarOvertoneRoot(0.31), 5.391279389, 1e-8);
    EXPECT_NEAR(*PoissonFromOvertoneRatio(2.623415021), 0.31, 1e-8);
    EXPECT_NEAR(*PoissonFromOvertoneRatio(2.62), 0.3149143982, 1e-8);
    EXPECT_FALSE(PoissonFromOvertoneRatio(2.95)); // above sigma 0 (2.8957)
    EXPECT_FALSE(PoissonFromOvertoneRatio(2.4));  // below sigma 0.5 (2.5059)

    ResonatorInput in = Disc();
    in.Poisson.reset();
    in.OvertoneHz = 2.62 * in.FsHz;
    ResonatorConstants r = ComputeResonatorConstants(in);
    EXPECT_EQ(r.Poisson, PoissonSource::Overtone);
    EXPECT_NEAR(ByName(r).at("sigma"), 0.3149143982, 1e-8);
    EXPECT_NEAR(ByName(r).at("kp"), 0.6008737931, 1e-8);

    in.OvertoneHz.reset(); // neither: the usual 0.31, said in a note
    r = ComputeResonatorConstants(in);
    EXPECT_EQ(r.Poisson, PoissonSource::Assumed);
    EXPECT_EQ(ByName(r).at("sigma"), 0.31);
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_NE(r.Notes[0].find("assumed"), std::string::npos);
}

TEST(MaterialConstants, RefusesBadInput) {
    struct Case {
        const char* name;
        ResonatorInput input;
        const char* message; // a part of it
    };
    const auto with = [](ResonatorInput in, auto change) {
        change(in);
        return in;
    };
    const Case cases[] = {
        {"density too low", with(Bar(), [](auto& in) { in.DensityKgM3 = 999; }),
         "density 999 kg/m³ lies outside"},
        {"density too high", with(Bar(), [](auto& in) { in.DensityKgM3 = 20001; }),
         "lies outside 1000 to 20000"},
        {"fp equal to fs", with(Bar(), [](auto& in) { in.FpHz = in.FsHz; }),
         "fp (95.000 kHz) must lie above fs"},
        {"fp below fs", with(Rod(), [](auto& in) { in.FpHz = 90e3; }), "must lie above fs"},
        {"no fs", with(Rod(), [](auto& in) { in.FsHz = 0; }), "no series resonance"},
        {"missing diameter", with(Disc(), [](auto& in) { in.DiameterMM.reset(); }),
         "disc: the diameter D (mm) is missing"},
        {"zero thickness", with(Disc(), [](auto& in) { in.ThicknessMM = 0; }),
         "thickness t (mm) must be above 0 (it is 0)"},
        {"negative length", with(Bar(), [](auto& in) { in.LengthMM = -15; }),
         "length l (mm) must be above 0 (it is -15)"},
        {"missing width", with(Bar(), [](auto& in) { in.WidthMM.reset(); }),
         "bar: the width w (mm) is missing"},
        {"rod without cross-section", with(Rod(), [](auto& in) { in.DiameterMM.reset(); }),
         "diameter d (mm) or area A"},
        {"plate without area", with(Plate(), [](auto& in) { in.AreaMM2.reset(); }),
         "area A (mm²) or diameter D"},
        {"shear without eps11", with(Shear(), [](auto& in) { in.Eps11Rel.reset(); }),
         "eps11 (eps11T / eps0) is missing"},
        {"shear negative width", with(Shear(), [](auto& in) { in.WidthMM = -5; }),
         "width w (mm) must be above 0"},
        {"bar with fp/fs 2.05: no real k31", with(Bar(), [](auto& in) { in.FpHz = 2.05 * in.FsHz; }),
         "fp/fs = 2.0500 gives no real k31"},
        {"bar with fp/fs 3.2: beyond the first length mode",
         with(Bar(), [](auto& in) { in.FpHz = 3.2 * in.FsHz; }), "fp/fs = 3.2000 gives no real k31"},
        {"disc with fp/fs 2: no real kp", with(Disc(), [](auto& in) { in.FpHz = 2 * in.FsHz; }),
         "gives no real kp"},
        {"sigma 0.5", with(Disc(), [](auto& in) { in.Poisson = 0.5; }), "sigma must lie from 0 up to 0.5"},
        {"overtone ratio of no sigma",
         with(Disc(),
              [](auto& in) {
                  in.Poisson.reset();
                  in.OvertoneHz = 3 * in.FsHz;
              }),
         "gives no Poisson ratio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ComputeResonatorConstants(c.input);
            ADD_FAILURE() << "not refused";
        } catch (const MaterialInputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The card lists each constant once, in the symbols' order; where disc and
// bar both give one, it holds both values, their mean and spread.
TEST(MaterialConstants, CardCombinesResonators) {
    const ResonatorConstants disc = ComputeResonatorConstants(Disc());
    const ResonatorConstants bar = ComputeResonatorConstants(Bar());
    const ResonatorConstants plate = ComputeResonatorConstants(Plate());
    const auto card = CombineCard({{"disc", &disc}, {"bar", &bar}, {"plate", &plate}});
    std::map<std::string, CardEntry> bySymbol;
    std::vector<std::string> order;
    for (const CardEntry& e : card) {
        bySymbol[e.Symbol] = e;
        order.push_back(e.Symbol);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"kp", "k31", "kt", "sigma", "s11E", "s11D", "c33D", "d31",
                                               "g31", "eps33T", "Np", "N31", "Nt", "Qm", "tan_delta"}));
    // eps33T: 2300.813259 (disc), 1505.878756 (bar), 1694.113601 (plate):
    // mean 1833.601872, spread (2300.813259 - 1505.878756) / 1833.601872 = 43.35371 %
    const CardEntry& eps = bySymbol.at("eps33T");
    ASSERT_EQ(eps.Values.size(), 3u);
    EXPECT_EQ(eps.Values[1].Source, "bar");
    EXPECT_NEAR(eps.Mean, 1833.601872, 1e-5);
    EXPECT_NEAR(eps.SpreadPercent, 43.35371, 1e-4);
    EXPECT_EQ(eps.Unit, "1");
    const CardEntry& kp = bySymbol.at("kp");
    ASSERT_EQ(kp.Values.size(), 1u);
    EXPECT_EQ(kp.SpreadPercent, 0);
    EXPECT_EQ(bySymbol.at("d31").Unit, "C/N");
}

} // namespace
