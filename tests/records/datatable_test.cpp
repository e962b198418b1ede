// The data table's text: the 16-character numbers, the 20 header lines with
// their fixed texts, Windows-1252 and CR LF, and the strict reader.
#include "base/textfile.h"
#include "records/datatable.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the text form of the data table in both directions. DataTableLines turns a header and
// rows into 20 header lines and one line for each row; ParseDataTable takes such lines apart
// again, stops at the first row it cannot read and reports its line number as BadLine. The
// writing, round-trip and row tests share the filled header made by Header. Single values are
// tested by themselves, from number to text with TableNumber and from caption to optional value
// with CaptionValue.
TEST(TableNumber, SixteenCharacters) {
    // A finite number takes one place for the sign, eight digits with their point, the E, the
    // exponent's sign and four exponent digits: 1 + 9 + 1 + 1 + 4 = 16. Rounding can carry into
    // the exponent: 9.99999999 has nine digits, so eight of them give 1.0000000E+0001. Words such
    // as NAN are filled up with blanks on the left.
    const std::pair<double, const char*> cases[] = {
        {0.04, " 4.0000000E-0002"},        {110000, " 1.1000000E+0005"},  {-45.5, "-4.5500000E+0001"},
        {0, " 0.0000000E+0000"},           {1234.5, " 1.2345000E+0003"},  {-0.000123, "-1.2300000E-0004"},
        {1e-300, " 1.0000000E-0300"},      {1.7e308, " 1.7000000E+0308"}, {9.99999999, " 1.0000000E+0001"},
        {123.4567851, " 1.2345679E+0002"}, {NAN, "             NAN"},     {-INFINITY, "            -INF"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(TableNumber(v), text) << v;
        EXPECT_EQ(TableNumber(v).size(), 16u);
    }
}

DataTableHeader Header() {
    DataTableHeader h;
    h.Date = "15.12.26";
    h.Time = "21:04:05";
    h.Operator = "A. Smith by the window"; // " by " inside the name
    h.Material = "PZT-5A";
    h.SampleName = QString(100, u'x');
    h.Notes = "batch: 7";
    h.Geometry = "Ring";
    h.DistanceMM = "1.000";
    h.AreaMM2 = "78.540";
    h.SpotKHz = "1.000";
    h.Capacity = "1.300000";
    h.LossTangent = "150";
    h.Permittivity = "---";
    h.FMin = "200.000";
    h.FMax = "227.000";
    h.KEff = "44.63";
    // This name becomes the caption of the 17th line, in front of "[%]:", so it is text of the
    // file and not only a value.
    h.ModeName = "kp  ";
    h.KMode = "51.09";
    h.QMech = "80";
    h.YTitle = "|Z| [Ohm]";
    h.Y2Title = QString::fromUtf8("theta [°]");
    return h;
}

TEST(DataTable, WrittenBytes) {
    TempAppDir dir;
    const QString file = dir.file("t.txt");
    WriteTextLines(file, DataTableLines(Header(), {{0.04, 1234.5, -89.5}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The LF after the single row leaves an empty piece behind it: 20 header lines, 1 row and this
    // piece make 22. The piece is checked last, and shows that nothing follows the row.
    ASSERT_EQ(lines.size(), 22); // 21 lines, each ending in CR LF
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "Impedance Measurement on 15.12.26 at 21:04:05 by A. Smith by the window\r");
    EXPECT_EQ(lines[1], "\r");
    EXPECT_EQ(lines[2], "Material              : PZT-5A\r");
    EXPECT_EQ(lines[5], "Sample Geometrie      : Ring\r");
    // The raw byte B2 is the superscript two of Windows-1252. In UTF-8 it would take two bytes,
    // and this comparison would fail; the degree sign B0 below is checked the same way.
    EXPECT_EQ(lines[7], "Electrode Area   [mm\xB2]: 78.540\r");
    EXPECT_EQ(lines[9], "Frequency   [kHz]: 1.000\r");
    EXPECT_EQ(lines[16], "kp            [%]: 51.09\r");
    EXPECT_EQ(lines[17], "Q(mech)          : 80\r");
    EXPECT_EQ(lines[19], "Frequency [kHz]\t|Z| [Ohm]\ttheta [\xB0]\r");
    EXPECT_EQ(lines[20], " 4.0000000E-0002\t 1.2345000E+0003\t-8.9500000E+0001\r");
    EXPECT_EQ(lines[21], "");
}

TEST(DataTable, ReadBackGivesWhatWasWritten) {
    // No value here has more than eight significant digits, so the 16-character form loses nothing
    // and the numbers can be compared after the way back.
    const std::vector<DataTableRow> rows = {{0.04, 1234.5, -89.5}, {100.5, 1e-300, 0}, {110000, 7, 8}};
    const DataTableText t = ParseDataTable(DataTableLines(Header(), rows));
    EXPECT_FALSE(t.BadLine);
    const DataTableHeader h = Header();
    EXPECT_EQ(t.Header.Operator, h.Operator); // split at the first " by "
    EXPECT_EQ(t.Header.Material, h.Material);
    EXPECT_EQ(t.Header.SampleName, h.SampleName); // all 100 characters
    EXPECT_EQ(t.Header.Notes, "batch: 7");        // its own colon kept
    EXPECT_EQ(t.Header.DistanceMM, h.DistanceMM);
    EXPECT_EQ(t.Header.AreaMM2, h.AreaMM2);
    EXPECT_EQ(t.Header.SpotKHz, h.SpotKHz);
    EXPECT_EQ(t.Header.Permittivity, "---");
    EXPECT_EQ(t.Header.KMode, h.KMode);
    EXPECT_EQ(t.Header.QMech, h.QMech);
    EXPECT_EQ(t.Header.YTitle, h.YTitle);
    EXPECT_EQ(t.Header.Y2Title, h.Y2Title);
    ASSERT_EQ(t.Rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(t.Rows[i].X, rows[i].X);
        EXPECT_DOUBLE_EQ(t.Rows[i].A, rows[i].A);
        EXPECT_EQ(t.Rows[i].B, rows[i].B);
    }
    EXPECT_EQ(DataTableLines(Header(), {}).size(), 20); // no points: exactly 20 lines
}

TEST(DataTable, ReaderIsStrictPerRow) {
    struct Case {
        const char* name;
        QStringList rows;
        std::size_t read;
        std::optional<int> badLine;
    };
    const Case cases[] = {
        {"blank lines at the end are no rows",
         {" 1.0E+0000\t 2.0E+0000\t 3.0E+0000", "", "  "},
         1,
         std::nullopt},
        {"blanks or tabs, any notation, more items ignored",
         {"1 2 3", "+4.5\t-6e2   7.25 extra"},
         2,
         std::nullopt},
        {"two numbers only", {"1 2 3", "4 5", "7 8 9"}, 1, 22},
        {"a word", {"1 2 x"}, 0, 21},
        {"a decimal comma", {"1,5\t2\t3"}, 0, 21},
        {"a blank line inside", {"1 2 3", "", "4 5 6"}, 1, 22},
        {"a number beyond the range of double", {"1 2 3", "4 1e400 6"}, 1, 22},
        {"the largest form beyond it", {"1 2 -9.9999999E+0308"}, 0, 21},
        {"just beyond the largest double", {"1.7976931348623159e308 2 3"}, 0, 21},
        {"the largest double", {"1 1.7976931348623157e308 3"}, 1, std::nullopt},
        {"a number too small for double is 0", {"1 1e-400 3", "-0.1e-330 2 3"}, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        QStringList lines = DataTableLines(Header(), {});
        lines << c.rows;
        const DataTableText t = ParseDataTable(lines);
        EXPECT_EQ(t.Rows.size(), c.read) << c.name;
        EXPECT_EQ(t.BadLine, c.badLine) << c.name;
        // No good row in the cases is zero in all three values, so such a row could only come from
        // unreadable items taken as 0.
        for (const DataTableRow& r : t.Rows)
            EXPECT_FALSE(r.X == 0 && r.A == 0 && r.B == 0) << c.name << ": no point invented at (0, 0)";
    }
}

TEST(DataTable, ShortOrForeignHeaders) {
    // a short file: missing lines read as empty; no " by ": no operator;
    // a line without colon gives its text from the second character
    const DataTableText t = ParseDataTable({"Impedance Measurement", "", "XMaterial"});
    EXPECT_EQ(t.Header.Operator, "");
    EXPECT_EQ(t.Header.Material, "Material");
    EXPECT_EQ(t.Header.SampleName, "");
    EXPECT_TRUE(t.Rows.empty());
    EXPECT_FALSE(t.BadLine);
}

// Date and time of line 1, as the printed report shows them.
TEST(DataTable, DateAndTimeOfTheFirstLine) {
    // The time runs up to " by " and may hold blanks itself, as in "9:04:05 AM"; the second line
    // also shows that the operator behind it may be empty.
    const struct {
        QString line, date, time;
    } cases[] = {
        {"Impedance Measurement on 15.12.26 at 21:04:05 by Smith", "15.12.26", "21:04:05"},
        {"Impedance Measurement on 2/1/27 at 9:04:05 AM by ", "2/1/27", "9:04:05 AM"},
        {"Impedance Measurement on 15.12.26 by Smith", "", ""}, // no time: neither
        {"Impedance Measurement", "", ""},
    };
    for (const auto& c : cases) {
        // A list with the first line alone is enough here; the other 19 header lines are not
        // needed for date and time.
        const DataTableHeader h = ParseDataTableHeader({c.line});
        EXPECT_EQ(h.Date, c.date) << c.line.toStdString();
        EXPECT_EQ(h.Time, c.time) << c.line.toStdString();
    }
}

// The values behind the result captions: "---" (no result) is none, not 0.
TEST(DataTable, CaptionValues) {
    // The whole caption has to be a number, apart from blanks around it: " 0 " is a real 0, while
    // "47.3 %" gives none because of the text behind. The word "nan" gives none too, so a caption
    // cannot bring a NaN into a calculation.
    const struct {
        const char* caption;
        std::optional<double> value;
    } cases[] = {
        {"47.30", 47.3},       {"1.000152", 1.000152}, {"2419", 2419},     {"-12", -12},
        {" 0 ", 0.0},          {"---", std::nullopt},  {"", std::nullopt}, {"47.3 %", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionValue(c.caption), c.value) << c.caption;
}

} // namespace
