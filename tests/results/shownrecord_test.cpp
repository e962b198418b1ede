// A record made from the sample as the window shows it: numbers as their
// labels read, "---" and Q(mech)'s "cannot be computed" kept as missing.
#include "results/shownrecord.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordFromShown, ResultsAsTheLabelsShowThem) {
    const struct {
        const char* qMech;
        const char* fMin;
        std::optional<double> recordedQMech;
        std::optional<double> recordedFMin;
    } cases[] = {
        {"81", "2031.125", 81.0, 2031.125},
        {"81", "2031,125", 81.0, 2031.125}, // a decimal comma typed by hand
        {"---", "---", std::nullopt, std::nullopt},
        // Q(mech) 0: no capacitance was measured, or the frequencies were
        // picked before any search; the window shows "0", the record none
        {"0", "2031.125", std::nullopt, 2031.125},
        {"1", "2031.125", 1.0, 2031.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qMech) + " / " + c.fMin);
        ShownSample s;
        s.QMech = c.qMech;
        s.FMin = c.fMin;
        s.ZMinOhm = 3.5;
        const ResultRecord r = RecordFromShown(s, 1700000000000, "lab-1");
        EXPECT_EQ(r.QMech, c.recordedQMech);
        EXPECT_EQ(r.FMinKHz, c.recordedFMin);
        // |Z|min goes with a shown f(min) only
        EXPECT_EQ(r.ZMinOhm, c.recordedFMin ? std::optional<double>(3.5) : std::nullopt);
        EXPECT_EQ(r.TimeMs, 1700000000000);
        EXPECT_EQ(r.Station, "lab-1");
    }
}

} // namespace
