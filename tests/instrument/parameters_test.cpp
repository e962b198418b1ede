#include "instrument/parameters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct RowCase {
    int row;
    double a;
    double b;
};

// |Z| = 1000 Ohm, theta = -60 degrees at 100 kHz, 1 mm thick, 78.54 mm²;
// the expected values were worked out by hand from the circuit formulas.
TEST(DeriveParameter, HandComputedRows) {
    const RowCase cases[] = {
        {1, 1000, -60}, {2, 500, -866.0254037844386},    {7, 1.8377629847393072e-09, 0.577350269189626},
        {8, 1e-3, 60},  {9, 5e-4, 8.660254037844386e-4}, {21, 1586.3776503729564, 1144.8694543490406},
    };
    for (const auto& c : cases) {
        double z = 1000, theta = -60;
        const auto p = DeriveParameter(c.row, 100, z, theta, 1, 78.54);
        ASSERT_TRUE(p) << c.row;
        EXPECT_NEAR(p->A, c.a, std::fabs(c.a) * 1e-12) << "row " << c.row;
        EXPECT_NEAR(p->B, c.b, std::fabs(c.b) * 1e-12) << "row " << c.row;
    }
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
    const auto cs = DeriveParameter(5, 0, z2, t2, 1, 1);
    EXPECT_TRUE(std::isfinite(cs->A));
}

TEST(DeriveParameter, PermittivityNeedsAnArea) {
    double z = 1000, theta = -60;
    EXPECT_FALSE(DeriveParameter(21, 100, z, theta, 1, 0));
    EXPECT_FALSE(DeriveParameter(21, 100, z, theta, 1, -1));
}

TEST(ParameterTable, TitlesAndCommands) {
    EXPECT_EQ(kParameterPairs.front().ListText, "|Z| - theta");
    EXPECT_EQ(AxisTitle(ParameterRow(1).NameA, ParameterRow(1).UnitA), "|Z| [Ohm]");
    EXPECT_EQ(AxisTitle(ParameterRow(1).NameB, ParameterRow(1).UnitB), "theta [°]");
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
