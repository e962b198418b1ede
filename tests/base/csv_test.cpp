// A CSV cell of a text: quoted where it must be, and never run by a
// spreadsheet as a formula.
#include "base/csv.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvText, QuotesWhereNeededAndDisarmsFormulas) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"disc 7", "disc 7"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"=1+2", "'=1+2"},
        {"+49 30 1234", "'+49 30 1234"},
        {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a=b", "a=b"},         // only the first character counts
        {"'quoted", "'quoted"}, // an apostrophe already there stays one
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvText(QString::fromUtf8(c.text)), QString::fromUtf8(c.cell)) << c.text;
}

} // namespace
