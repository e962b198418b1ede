// Names of sample types added without a name, from the program's
// pseudo-random generator.
#include "quality/unnamed.h"

#include <gtest/gtest.h>

namespace {

TEST(UnnamedTypes, FirstNamesOfEveryRun) {
    std::uint32_t seed = 0;
    EXPECT_EQ(UnnamedTypeName(seed), "unnamed 0");
    EXPECT_EQ(UnnamedTypeName(seed), "unnamed 3137");
    EXPECT_EQ(UnnamedTypeName(seed), "unnamed 86104");
    EXPECT_EQ(UnnamedTypeName(seed), "unnamed 20258");
}

TEST(UnnamedTypes, SeedWrapsAroundModulo2To32) {
    // computed in 64 bits and reduced, independently of the 32-bit arithmetic
    for (const std::uint64_t start : {0xFFFFFFFFull, 0x80000000ull, 0x12345678ull, 0xDEADBEEFull}) {
        std::uint32_t seed = static_cast<std::uint32_t>(start);
        const std::uint64_t next = (start * 134775813ull + 1) % (1ull << 32);
        const std::uint32_t number = NextRandom(seed, 100000);
        EXPECT_EQ(seed, next) << start;
        EXPECT_EQ(number, next * 100000 / (1ull << 32)) << start;
        EXPECT_LT(number, 100000u);
    }
}

} // namespace
