// Where the points of a sweep lie, and the limits of the measuring fields.
#include "instrument/measuring.h"

#include <gtest/gtest.h>

namespace {

using namespace measuring;

TEST(SweepPoints, StepIsA401stOfTheRange) {
    const double step = (5000 - 0.04) / 401;
    EXPECT_EQ(SweepPointKHz(0.04, 5000, 0), 0.04);
    EXPECT_NEAR(SweepPointKHz(0.04, 5000, 1) - SweepPointKHz(0.04, 5000, 0), step, 1e-9);
    EXPECT_NEAR(SweepPointKHz(0.04, 5000, 400), 5000 - step, 1e-9);
    EXPECT_LT(SweepPointKHz(0.04, 5000, 400), 5000);
    EXPECT_EQ(SweepPointKHz(5000, 110000, 0), 5000); // the second segment starts exactly at its border
    for (int k = 0; k <= 400; k += 100)
        EXPECT_DOUBLE_EQ(SweepPointKHz(100, 200, k), 100 + 100.0 * k / 401) << k;
}

TEST(FieldLimits, Table) {
    struct Case {
        double (*limit)(double);
        double in, out;
    };
    const Case cases[] = {
        {LimitSpanKHz, 0, 0.04},   {LimitSpanKHz, 0.04, 0.04},    {LimitSpanKHz, 200000, 110000},
        {LimitSpanKHz, -5, 0.04},  {LimitSpanKHz, 123.4, 123.4},  {LimitOscLevel, 2, 1},
        {LimitOscLevel, 0, 0.005}, {LimitOscLevel, 0.005, 0.005}, {LimitBias, -55, -40},
        {LimitBias, 40.5, 40},     {LimitBias, -40, -40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.limit(c.in), c.out) << c.in;
    EXPECT_EQ(LimitAveraging(0), 1);
    EXPECT_EQ(LimitAveraging(1000), 256);
    EXPECT_EQ(LimitAveraging(256), 256);
    EXPECT_EQ(LimitLineWidth(0), 1);
    EXPECT_EQ(LimitLineWidth(257), 1);
    EXPECT_EQ(LimitLineWidth(256), 256);
    EXPECT_EQ(LimitLineWidth(-3), 1);
    EXPECT_EQ(LimitLineWidth(1LL << 40), 1);
}

} // namespace
