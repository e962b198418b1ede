// Where the points of a sweep lie, and the limits of the measuring fields.
#include "instrument/measuring.h"

#include <gtest/gtest.h>

namespace {

using namespace measuring;

// The analyzer measures point k at start + (stop - start) k / 400.
TEST(SweepPoints, StepIsA400thOfTheRangeAndBothEndsAreMeasured) {
    const double step = (5000 - 0.04) / 400;
    EXPECT_EQ(SweepPointKHz(0.04, 5000, 0), 0.04);
    EXPECT_NEAR(SweepPointKHz(0.04, 5000, 1) - SweepPointKHz(0.04, 5000, 0), step, 1e-9);
    EXPECT_EQ(SweepPointKHz(0.04, 5000, 400), 5000); // exactly the segment's border
    EXPECT_EQ(SweepPointKHz(5000, 110000, 0), 5000); // where the second segment starts
    EXPECT_EQ(SweepPointKHz(5000, 110000, 400), 110000);
    EXPECT_EQ(SweepPointKHz(150, 250, 200), 200); // the middle point at the middle frequency
    for (int k = 0; k <= 400; k += 50)
        EXPECT_DOUBLE_EQ(SweepPointKHz(100, 200, k), 100 + 100.0 * k / 400) << k;
    for (int k = 1; k <= 400; ++k)
        ASSERT_GT(SweepPointKHz(0.04, 110000, k), SweepPointKHz(0.04, 110000, k - 1)) << k;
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
