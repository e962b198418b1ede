/*
 * Checks the conversion of a measured |Z| and theta into the pair of quantities of each parameter
 * row, and the table that names those rows. DeriveParameter takes |Z| and theta by reference and
 * may change them, and returns the pair as an optional that is empty when it cannot be worked out.
 * Two tables cover all rows at an ordinary angle and at angle zero, and the remaining tests cover
 * zero inputs, a missing area and the texts.
 */
#include "measurement/parameters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct RowCase {
    int row;
    double a;
    double b;
};

// Every row at |Z| = 1000 Ohm and 100 kHz, 1 mm thick, 78.54 mm², for theta =
// -60 degrees and for theta exactly 0 (S is then 1e-300 and C is 1: the sine
// is taken of the raw theta, before theta itself is stored back as 1e-300).
// The expected values were worked out with a calculator from the circuit
// formulas.
void ExpectRows(double thetaIn, const RowCase (&cases)[kParameterCount]) {
    for (const auto& c : cases) {
        // Fresh variables for each row, because the call stores into them. A theta of 0 carried
        // over would reach the next row as 1e-300 degrees, whose sine is about 1.7e-302 and not
        // the expected 1e-300.
        double z = 1000, theta = thetaIn;
        const auto p = DeriveParameter(c.row, 100, z, theta, 1, 78.54);
        ASSERT_TRUE(p) << c.row;
        // The tolerance is relative to the expected value. A fixed one would accept anything for
        // values such as 1.6e-303, and could not be met for those near 1e+291.
        EXPECT_NEAR(p->A, c.a, std::fabs(c.a) * 1e-12) << "theta " << thetaIn << " row " << c.row;
        EXPECT_NEAR(p->B, c.b, std::fabs(c.b) * 1e-12) << "theta " << thetaIn << " row " << c.row;
    }
}

TEST(DeriveParameter, AllRowsAtMinus60Degrees) {
    // With w = 2 pi 100000 = 628318.5, row 2 is 1000 cos(-60) = 500 and 1000 sin(-60) = -866.03.
    // Row 3 divides the latter by w, giving -0.001378, and row 5 is 1 / (w 866.03) = 1.838e-09.
    const RowCase cases[kParameterCount] = {
        {1, 1000, -60},
        {2, 500, -866.0254037844386},
        {3, -0.0013783222385544802, 500},
        {4, -0.0013783222385544802, 1.7320508075688767},
        {5, 1.8377629847393072e-09, 500},
        {6, 1.8377629847393072e-09, 1.7320508075688767},
        {7, 1.8377629847393072e-09, 0.577350269189626},
        {8, 0.001, 60},
        {9, 0.0005, 0.0008660254037844386},
        {10, -0.0018377629847393072, 0.0005},
        {11, -0.0018377629847393072, 1.7320508075688767},
        {12, 1.3783222385544803e-09, 0.0005},
        {13, 1.3783222385544803e-09, 1.7320508075688767},
        {14, 1.3783222385544803e-09, 0.577350269189626},
        {15, 1000, -0.0013783222385544802},
        {16, 1000, 1.8377629847393072e-09},
        {17, 1000, -0.0018377629847393072},
        {18, 1000, 1.3783222385544803e-09},
        {19, -0.0018377629847393072, 2000},
        {20, 1.3783222385544803e-09, 2000},
        {21, 1586.3776503729564, 1144.8694543490406},
    };
    ExpectRows(-60, cases);
}

TEST(DeriveParameter, AllRowsAtThetaExactlyZero) {
    // The tiny sine keeps the divisions finite: row 2 has 1000 * 1e-300 = 1e-297, and row 5 is
    // then -1 / (w 1e-297) = -1.59e+291. The values near 1e-309 lie below the normal range of a
    // double but are not yet zero.
    const RowCase cases[kParameterCount] = {
        {1, 1000, 1e-300},
        {2, 1000, 1e-297},
        {3, 1.5915494309189535e-303, 1000},
        {4, 1.5915494309189535e-303, 1e-300},
        {5, -1.5915494309189535e+291, 1000},
        {6, -1.5915494309189535e+291, 1e-300},
        {7, -1.5915494309189535e+291, 1e+300},
        {8, 0.001, -1e-300},
        {9, 0.001, -1e-303},
        {10, 1.5915494309189534e+297, 0.001},
        {11, 1.5915494309189534e+297, 1e-300},
        {12, -1.591549430918953e-309, 0.001},
        {13, -1.591549430918953e-309, 1e-300},
        {14, -1.591549430918953e-309, 1e+300},
        {15, 1000, 1.5915494309189535e-303},
        {16, 1000, -1.5915494309189535e+291},
        {17, 1000, 1.5915494309189534e+297},
        {18, 1000, -1.591549430918953e-309},
        {19, 1.5915494309189534e+297, 1000},
        {20, -1.591549430918953e-309, 1000},
        {21, -2.289738908698081e-297, 2289.7389086980806},
    };
    ExpectRows(0, cases);
}

TEST(DeriveParameter, ZeroesBecomeTinyAndAreStoredBack) {
    double z = 0, theta = 0;
    const auto p = DeriveParameter(1, 1, z, theta, 1, 78.54);
    EXPECT_EQ(z, 1e-300);
    EXPECT_EQ(theta, 1e-300);
    EXPECT_EQ(p->A, 1e-300);
    EXPECT_EQ(p->B, 1e-300);
    // f = 0 would divide by w = 0: the working value is 1e-300 instead
    double z2 = 50, t2 = -90;
    // At 50 Ohm and -90 degrees the reactance is -50, so even a w of 1e-300 gives about 2e+298,
    // still below the largest double.
    const auto cs = DeriveParameter(5, 0, z2, t2, 1, 1);
    EXPECT_TRUE(std::isfinite(cs->A));
}

TEST(DeriveParameter, PermittivityNeedsAnArea) {
    double z = 1000, theta = -60;
    // An area of zero or less gives an empty result instead of a division by it.
    EXPECT_FALSE(DeriveParameter(21, 100, z, theta, 1, 0));
    EXPECT_FALSE(DeriveParameter(21, 100, z, theta, 1, -1));
}

TEST(ParameterTable, TitlesAndCommands) {
    EXPECT_EQ(kParameterPairs.front().ListText, "|Z| - theta");
    EXPECT_EQ(AxisTitle(ParameterRow(1).NameA, ParameterRow(1).UnitA), "|Z| [Ohm]");
    EXPECT_EQ(AxisTitle(ParameterRow(1).NameB, ParameterRow(1).UnitB), "theta [°]");
    // A quantity without a unit keeps its empty brackets.
    EXPECT_EQ(AxisTitle(ParameterRow(4).NameB, ParameterRow(4).UnitB), "Q []");
    EXPECT_EQ(ParameterRow(21).Command, "MEAS IMPH");
    EXPECT_EQ(ParameterRow(9).Command, "MEAS ARIM");
    for (const auto& row : kParameterPairs) {
        EXPECT_LE(row.NameA.size(), 5u);
        EXPECT_LE(row.NameB.size(), 5u);
        EXPECT_TRUE(row.Command.starts_with("MEAS "));
    }
}

} // namespace
