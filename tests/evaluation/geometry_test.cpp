// The geometry box's rules and the file-safe sample name as plain functions.
#include "base/samplename.h"
#include "evaluation/geometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The inverse of the area formulas, as field texts. A disc of 100 mm² has the diameter
// sqrt(400/pi) = 11.284, a ring is given no hole, and a rectangle becomes a square, so 2 mm² has
// sides of 1.414. An arbitrary shape has no dimensions to offer and both texts are empty
// optionals.
TEST(DimensionsFromArea, ByShape) {
    struct Case {
        SampleShape shape;
        double area;
        std::optional<std::string> first, second;
    };
    const Case cases[] = {
        {SampleShape::Disc, 100, "11.284", "0"},
        {SampleShape::Ring, 100, "11.284", "0"},
        {SampleShape::Rectangle, 100, "10.000", "10.000"},
        {SampleShape::Rectangle, 2, "1.414", "1.414"},
        {SampleShape::Arbitrary, 100, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const DimensionTexts t = DimensionsFromArea(c.shape, c.area);
        EXPECT_EQ(t.First, c.first) << static_cast<int>(c.shape);
        EXPECT_EQ(t.Second, c.second) << static_cast<int>(c.shape);
    }
}

// The index is the position in the shape list, so reordering that list changes what a selection
// means. Indexes outside 0 to 3 fall back to Arbitrary.
TEST(ShapeAt, ListOrderAndUnknownIndexes) {
    EXPECT_EQ(ShapeAt(0), SampleShape::Arbitrary);
    EXPECT_EQ(ShapeAt(1), SampleShape::Disc);
    EXPECT_EQ(ShapeAt(2), SampleShape::Rectangle);
    EXPECT_EQ(ShapeAt(3), SampleShape::Ring);
    EXPECT_EQ(ShapeAt(-1), SampleShape::Arbitrary); // nothing selected
    EXPECT_EQ(ShapeAt(4), SampleShape::Arbitrary);
}

TEST(PositiveOr, NotPositiveGivesTheDefault) {
    EXPECT_EQ(PositiveOr(2.5, 10), 2.5);
    EXPECT_EQ(PositiveOr(0, 10), 10);
    EXPECT_EQ(PositiveOr(-0.0, 10), 10);
    EXPECT_EQ(PositiveOr(-3, 10), 10);
    // NaN compares false with everything, so the rule must ask for "above 0"; asking for "0 or
    // below" would let it through.
    EXPECT_EQ(PositiveOr(std::numeric_limits<double>::quiet_NaN(), 10), 10);
}

TEST(FileSafeName, ReplacesWhatFileNamesCannotHold) {
    EXPECT_EQ(FileSafeName("a/b:c"), "a_b_c");
    // Nine forbidden characters between ten digits, each replaced by one underscore.
    EXPECT_EQ(FileSafeName(R"(1"2*3/4:5<6>7?8\9|0)"), "1_2_3_4_5_6_7_8_9_0");
    EXPECT_EQ(FileSafeName(QString("tab\there\nnl")), "tab_here_nl");
    // what file names can hold stays, letters beyond ASCII included
    EXPECT_EQ(FileSafeName("PZT-4 #12 (Größe 10.5 mm)"), "PZT-4 #12 (Größe 10.5 mm)");
    EXPECT_EQ(FileSafeName(""), "");
}

} // namespace
