/*
 * Checks the conversions between numbers and text, the padding of text and the file size in KB,
 * largely by tables of input and expected result. FormatFixed is also compared with Reference,
 * which writes out the exact decimal value of a double and has RoundDigits round it twice. The
 * readers differ mainly in what they make of a text that is not a clean number: some salvage
 * digits from it, FieldExactNumber gives no value, and StrToInt throws. Many odd-looking results
 * in the tables are thus fixed behaviour that a change must keep.
 */
#include "base/errors.h"
#include "base/fieldnumber.h"
#include "base/misc.h"

#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// The width is a minimum: 1.5 is padded on the left to six characters, while 40000.000 has nine
// and is printed in full.
struct FixedCase {
    int width;
    int decimals;
    double value;
    const char* text;
};

TEST(FormatFixed, Table) {
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The minus sign stays even
    // when all printed digits are zero, as in -0.000.
    const FixedCase cases[] = {
        {1, 3, 0.04, "0.040"},
        {1, 3, 110000, "110000.000"},
        {1, 0, 2.5, "3"},
        {1, 0, -2.5, "-3"},
        {1, 6, 1234.5678, "1234.567800"},
        {1, 3, -0.0001, "-0.000"},
        {6, 3, 1.5, " 1.500"},
        {6, 3, 40000, "40000.000"},
        {1, 3, 0, "0.000"},
        {1, 3, 0.0005, "0.001"}, // rounds up into the last decimal
        {1, 2, 9.995, "9.99"},   // 9.99499999999999957 at 18 digits stays below
        {1, 9, -37260683245508.40625, "-37260683245508.406300000"}, // a tie at the 19th digit
        {1, 1, 9.96, "10.0"},                                       // carry through all digits
        {1, 0, 0.4, "0"},
        {1, 0, 0.5, "1"},
        {1, 3, 1e20, "100000000000000000000.000"},
        {1, 2, 1e-5, "0.00"},
        {3, 0, -1, " -1"},
        {1, 3, 123456789.0125, "123456789.013"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.width, c.decimals, c.value), c.text)
            << c.value << " width " << c.width << " decimals " << c.decimals;
}

// Rounds an exact decimal text of digits (with one '.') half away from zero
// at `keep` digits after the first significant one, or at `decimals` after
// the point. Independent of the implementation under test.
std::string RoundDigits(std::string digits, int keep) {
    // digits: plain digit string, returns rounded string of equal length with
    // zeros beyond keep (may grow by one on overflow)
    if (keep >= static_cast<int>(digits.size())) return digits;
    // digits[keep] is the first digit dropped, and it alone decides: 5 or more rounds up.
    const bool up = keep >= 0 && digits[keep] >= '5';
    for (std::size_t i = std::max(keep, 0); i < digits.size(); ++i)
        digits[i] = '0';
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. With "996" and keep 2 the 6 rounds up, both nines
        // turn to 0, i ends at -1 and a 1 is put in front: "1000". The extra digit tells the
        // caller that the integer part grew.
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    return digits;
}

// Rounds twice, first to 18 significant digits and then to the wanted decimals, because a single
// rounding gives other results near a tie.
std::string Reference(int decimals, double value) {
    char buf[1400];
    // No double has more than 1074 digits after the point, so 1100 show the exact value and
    // nothing is rounded yet.
    char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1100).ptr;
    std::string s(buf, end); // exact
    const std::size_t point = s.find('.');
    // The point is taken out so that a carry can pass through it; intLen remembers where it was.
    // For 9.96 with one decimal, intLen is 1 and keep is 2. The carry gives 100..., intLen becomes
    // 2 and the text is 10.0.
    std::string digits = s.substr(0, point) + s.substr(point + 1);
    int intLen = static_cast<int>(point);
    const std::size_t firstSig = digits.find_first_not_of('0');
    // Zero has no significant digit and skips the first rounding.
    if (firstSig != std::string::npos) {
        // Leading zeros do not count as significant. For 0.04 the digits start 004, firstSig is 2
        // and the cut falls at index 20.
        std::string r = RoundDigits(digits, static_cast<int>(firstSig) + 18);
        if (r.size() > digits.size()) ++intLen;
        digits = r;
    }
    const std::size_t before = digits.size();
    digits = RoundDigits(digits, intLen + decimals);
    if (digits.size() > before) ++intLen;
    std::string integer = digits.substr(0, intLen);
    // When all digits are zero the search finds nothing, and min keeps the last one, so 0.4
    // without decimals gives "0" and not an empty text.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    std::string text = integer;
    if (decimals > 0) text += "." + digits.substr(intLen, decimals);
    // The sign comes from the value and not from the rounded digits, so -0.0001 keeps its minus.
    return (value < 0 ? "-" : "") + text;
}

TEST(FormatFixed, MatchesExactDecimalReference) {
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    // Large values matter here: 14 digits before the point and nine after make 23, more than the
    // 18 that are kept, so the first rounding shows in the text. Small ones print as zero.
    std::uniform_int_distribution<int> exponent(-12, 14);
    std::uniform_int_distribution<int> decimals(0, 9);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        const int d = decimals(rng);
        ASSERT_EQ(FormatFixed(1, d, v), Reference(d, v)) << v << " decimals " << d;
    }
    // values that sit exactly on a rounding boundary of the printed digits
    for (int k = 0; k < 2000; ++k) {
        // Gives 0.0005, -0.0015, 0.0025 and so on, halfway between two texts of three decimals,
        // with odd k negative.
        const double v = (k + 0.5) / 1000.0 * (k % 2 ? -1 : 1);
        ASSERT_EQ(FormatFixed(1, 3, v), Reference(3, v)) << v;
    }
}

TEST(FormatInt, Values) {
    EXPECT_EQ(FormatInt(17), "17");
    EXPECT_EQ(FormatInt(-5), "-5");
    EXPECT_EQ(FormatInt(0), "0");
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
}

TEST(ParseReal, Table) {
    // A minus sign is skipped and a leading point is lost, so -5 and .5 both read as 5. A comma
    // ends the number, as in 12,5 giving 12. A second mark costs the first its meaning: 1.2.3
    // reads as 12.
    const std::pair<const char*, double> cases[] = {
        {"0.500", 0.5},
        {" 1.000 kHz", 1},
        {"-5", 5},
        {".5", 5},
        {"abc", 0},
        {"", 0},
        {"2E3", 2000},
        {"1e", 1},
        {"0,5", 0},
        {"12,5", 12},
        {"1.5,2", 15},
        {"1.5e-3", 1.5e-3},
        {"+4.0000E+01", 40},
        {"1.2.3", 12},
        {"7e+x3", 7},
        {"  42  ", 42},
        {"110000.000", 110000},
        {"3.", 3},
        // out of range: infinity or zero, whatever the form of the digits
        {"1e400", HUGE_VAL},
        {"1e-400", 0},
        {"0.0001e-320", 0},
        {"12345e99999999999999999999", HUGE_VAL},
        {"0."
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000"
         "00000000000000000000000000000000000001",
         0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ParseReal(text), value) << '"' << text << '"';
}

TEST(PadToMultiple, Widths) {
    const std::string six = "abcdef";
    // A text already at a multiple still gets a full step, so at least one space follows it: six
    // characters at 3 become nine.
    EXPECT_EQ(PadToMultiple(six, 4), six + std::string(2, ' '));
    EXPECT_EQ(PadToMultiple(six, 3), six + std::string(3, ' '));
    // Reaching 100 would take 94 spaces, but the padding stops at 67.
    EXPECT_EQ(PadToMultiple(six, 100), six + std::string(67, ' '));
    EXPECT_EQ(PadToMultiple(six, 0), six + " ");
    EXPECT_EQ(PadToMultiple("", 5), std::string(5, ' '));
}

TEST(FileSizeKB, Sizes) {
    QTemporaryDir dir;
    auto make = [&](const QString& name, int bytes) {
        QFile f(dir.filePath(name));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return dir.filePath(name).toStdString();
    };
    EXPECT_EQ(FileSizeKB(dir.filePath("missing.txt").toStdString()), 0);
    EXPECT_EQ(FileSizeKB(make("a", 1023)), 0);
    // Whole units of 1024 bytes, rounded down: 31744 is exactly 31 * 1024, and one byte less gives
    // 30. A missing file counts as 0.
    EXPECT_EQ(FileSizeKB(make("b", 31744)), 31);
    EXPECT_EQ(FileSizeKB(make("c", 31743)), 30);
}

TEST(FileSizeKB, UnreadableFileRaises) {
    // Root may open a file whatever its permissions, so the expected error would not come.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    QFile f(dir.filePath("locked"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFileDevice::Permissions());
    EXPECT_THROW(FileSizeKB(dir.filePath("locked").toStdString()), EInOutError);
}

} // namespace

#include "base/numread.h"

namespace {

TEST(ReadDecimalStrict, Table) {
    // Anything after the number, even a space, makes the reader fall back to the bare digits:
    // 12.5abc gives 125, "100.5 " gives 1005 and -5x loses its sign. Leading spaces do no harm.
    const std::pair<const char*, double> cases[] = {
        {"0", 0},         {"", 0},       {"  -55", -55},   {"200000", 200000}, {"0.040", 0.04},
        {"+2", 2},        {"1e3", 1000}, {"12.5abc", 125}, {"-5x", 5},         {"abc", 0},
        {"100.5 ", 1005}, {"1e", 1},     {"-0.5", -0.5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ReadDecimalStrict(text), value) << '"' << text << '"';
}

// A comma in a field reads exactly as a point, for each of the field readers;
// a text that is still no number reads as the reader without the comma does.
TEST(FieldReaders, CommaReadsAsPoint) {
    // The expected results of FieldReal, FieldDecimalStrict and FieldExactNumber for the same
    // typed text; nullopt means that it is not a number.
    struct Case {
        const char* typed;
        double lenient, strict;
        std::optional<double> exact;
    };
    const Case cases[] = {
        {"0,25", 0.25, 0.25, 0.25},
        {"0.25", 0.25, 0.25, 0.25},
        {"-1,5", 1.5, -1.5, -1.5},
        {" 9,5 ", 9.5, 95, 9.5},
        {",5", 5, 0.5, 0.5},
        {"2,5E3", 2500, 2500, 2500},
        {"95,5 kHz", 95.5, 955, std::nullopt},
        {"1,5,2", 15, 15, std::nullopt}, // two decimal marks: as "1.5.2"
        {"1.5,2", 15, 15, std::nullopt},
        {"abc", 0, 0, std::nullopt},
        {",", 0, 0, std::nullopt},
        {"", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(FieldReal(c.typed), c.lenient);
        // Ties the field reader to the plain one: the comma is replaced first, then ParseReal
        // applies with all its quirks.
        EXPECT_DOUBLE_EQ(FieldReal(c.typed), ParseReal(WithDecimalPoints(c.typed)));
        EXPECT_DOUBLE_EQ(FieldDecimalStrict(c.typed), c.strict);
        EXPECT_EQ(FieldExactNumber(c.typed), c.exact);
    }
    // Infinity is refused, whether typed as a word or reached by overflow.
    EXPECT_EQ(FieldExactNumber("1e400"), std::nullopt);
    EXPECT_EQ(FieldExactNumber("inf"), std::nullopt);
}

TEST(ReadIntegerLenient, Table) {
    // Both $ and 0x mark hexadecimal, so $1F is 31 and 0x10 is 16. Unlike ReadDecimalStrict,
    // trailing text leaves the number as it is: 12px gives 12.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"3", 3}, {"abc", 0}, {"300", 300}, {" $1F", 31}, {"0x10", 16}, {"-2", -2}, {"12px", 12}, {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadIntegerLenient(text), value) << '"' << text << '"';
}

TEST(StrToInt, AcceptsWholeNumbersOnly) {
    EXPECT_EQ(StrToInt("1000"), 1000);
    EXPECT_EQ(StrToInt(" -3"), -3);
    EXPECT_EQ(StrToInt("$FF"), 255);
    // A space is accepted in front but not behind, and 99999999999 is a whole number too large for
    // 32 bits.
    for (const char* bad : {"", "abc", "1.5", "12 ", "99999999999"}) {
        try {
            StrToInt(bad);
            // Reached only when nothing was thrown; the loop goes on with the other texts.
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

} // namespace
