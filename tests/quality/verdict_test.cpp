// The verdict of one quantity against nominal and tolerance, its text and
// colour, and the warning's text.
#include "quality/verdict.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Verdicts, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value, nominal, tolerance;
        Verdict verdict;
    } cases[] = {
        {9.5, 10, 1, Verdict::OK},       {9, 10, 1, Verdict::Defect},
        {11, 10, 1, Verdict::Defect},    {11.0001, 10, 1, Verdict::Defect},
        {10.9999, 10, 1, Verdict::OK},   {9.0001, 10, 1, Verdict::OK},
        {0, 10, 1, Verdict::Defect},     {10, 10, 0, Verdict::Defect},
        {10, 10, -1, Verdict::Defect},   {0, 0, 5, Verdict::NotJudged},
        {3, 0, 0, Verdict::NotJudged},   {-1, 0, 5, Verdict::NotJudged},
        {-10, -10, 1, Verdict::OK},      {nan, 10, 1, Verdict::Defect},
        {12.4, 12.5, 1.25, Verdict::OK}, {13.75, 12.5, 1.25, Verdict::Defect},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Judge(c.value, c.nominal, c.tolerance), c.verdict)
            << c.value << " against " << c.nominal << " +/- " << c.tolerance;
}

// A result that shows "---" has no verdict, whatever the type asks for;
// a value of 0 that is there is judged like any other.
TEST(Verdicts, AMissingResultIsNotJudged) {
    for (const double nominal : {10.0, 0.0}) {
        EXPECT_EQ(Judge(std::optional<double>(), nominal, 1), Verdict::NotJudged) << nominal;
        EXPECT_EQ(Judge(std::optional<double>(10.5), nominal, 1), Judge(10.5, nominal, 1)) << nominal;
    }
    EXPECT_EQ(Judge(std::optional<double>(0), 10, 1), Verdict::Defect);
}

TEST(Verdicts, TextsAndColours) {
    EXPECT_EQ(VerdictText(Verdict::OK), "OK");
    EXPECT_EQ(VerdictText(Verdict::Defect), "DEFECT");
    EXPECT_EQ(VerdictText(Verdict::NotJudged), "---");
    EXPECT_EQ(VerdictColor(Verdict::OK), 0x00FF00u);     // lime
    EXPECT_EQ(VerdictColor(Verdict::Defect), 0x0000FFu); // red, as 0x00BBGGRR
    EXPECT_EQ(VerdictColor(Verdict::NotJudged), 0u);     // black
}

TEST(Verdicts, Warning) {
    EXPECT_EQ(NonComplianceWarning("PZT-A"),
              "The Sample does not comply with the qualitystandard\nfor the sampletype: PZT-A !");
}

} // namespace
