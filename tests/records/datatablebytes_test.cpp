// The byte-level reader and writer of data tables against the line-based
// ones: the same rows, header, bad line and bytes for every input.
#include "base/errors.h"
#include "base/textfile.h"
#include "records/datatablebytes.h"
#include "records/datatablefile.h"
#include "records/tablenumber.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

// Holds the byte-level reader and writer against the line-based ones, whose results count as the
// expected ones: PlainRead for reading, PlainBytes for writing. Each input of the reading tests
// goes through ParseDataTableBytes in one go and through the piece reader in several piece sizes.
// TrickyValues feeds the tests of single numbers and of the writer, and the last tests work on
// real files. Random input comes from fixed seeds, so a failing case comes back on the next run.
std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

DataTableText PlainRead(QByteArrayView bytes) {
    return ParseDataTable(SplitWin1252Lines(bytes));
}

// Each line is encoded and ended by itself, so the expected bytes come from the same
// DataTableLines that the line-based file is made of.
QByteArray PlainBytes(const DataTableHeader& h, const std::vector<DataTableRow>& rows) {
    QByteArray out;
    for (const QString& line : DataTableLines(h, rows))
        out += ToWin1252(line) + "\r\n";
    return out;
}

// Different row counts end this function at once, as the loop would otherwise index past the
// shorter list. Only this function is left, not the test that called it; the trace adds the
// input's description to each failure.
void ExpectSame(const DataTableText& fast, const DataTableText& plain, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(fast.Rows.size(), plain.Rows.size());
    for (std::size_t i = 0; i < fast.Rows.size(); ++i) {
        // bit for bit, so that -0 and NaN count too
        EXPECT_EQ(Bits(fast.Rows[i].X), Bits(plain.Rows[i].X)) << "row " << i;
        EXPECT_EQ(Bits(fast.Rows[i].A), Bits(plain.Rows[i].A)) << "row " << i;
        EXPECT_EQ(Bits(fast.Rows[i].B), Bits(plain.Rows[i].B)) << "row " << i;
    }
    EXPECT_EQ(fast.BadLine, plain.BadLine);
    EXPECT_EQ(fast.BadText, plain.BadText);
    const DataTableHeader &a = fast.Header, &b = plain.Header;
    // This list and the next must name the fields in the same order, because they are compared by
    // position. A failure reports only that position, counted from 0: 5 is DistanceMM.
    const QString fa[] = {a.Operator,     a.Material, a.SampleName, a.Notes,    a.Geometry,
                          a.DistanceMM,   a.AreaMM2,  a.SpotKHz,    a.Capacity, a.LossTangent,
                          a.Permittivity, a.FMin,     a.FMax,       a.KEff,     a.ModeName,
                          a.KMode,        a.QMech,    a.YTitle,     a.Y2Title};
    const QString fb[] = {b.Operator,     b.Material, b.SampleName, b.Notes,    b.Geometry,
                          b.DistanceMM,   b.AreaMM2,  b.SpotKHz,    b.Capacity, b.LossTangent,
                          b.Permittivity, b.FMin,     b.FMax,       b.KEff,     b.ModeName,
                          b.KMode,        b.QMech,    b.YTitle,     b.Y2Title};
    for (std::size_t i = 0; i < std::size(fa); ++i)
        EXPECT_EQ(fa[i], fb[i]) << "header field " << i;
}

// The bytes given to the piece reader in pieces of `size` bytes.
DataTableText PieceRead(QByteArrayView bytes, qsizetype size) {
    // When Add returns false the remaining bytes are not offered any more, and Finish still gives
    // the table read so far. Empty input reaches Finish without a single Add.
    DataTablePieceReader reader;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        if (!reader.Add(bytes.sliced(i, std::min(size, bytes.size() - i)))) break;
    return reader.Finish();
}

// Whole, and in pieces that split lines, CR LF pairs and numbers anywhere.
void ExpectSameInPieces(QByteArrayView bytes, const DataTableText& plain, const std::string& what) {
    // Pieces of one byte part every CR from its LF and every digit from the next. A piece of 64
    // bytes can hold a whole row of 50 characters with its CR LF and the start of the next one.
    ExpectSame(ParseDataTableBytes(bytes), plain, what);
    for (const qsizetype size : {1, 2, 3, 5, 17, 64})
        ExpectSame(PieceRead(bytes, size), plain, what + " in pieces of " + std::to_string(size));
}

// The dash and the euro sign are the bytes 96 and 80 in Windows-1252, where Latin-1 has control
// characters, so mixing up the two code pages would show in the notes. Fields not set here stay
// empty.
DataTableHeader Header() {
    DataTableHeader h;
    h.Date = "15.12.26";
    h.Time = "21:04:05";
    h.Operator = QString::fromUtf8("Zoë by the door");
    h.Material = "PZT-5A";
    h.SampleName = "S 1";
    h.Notes = QString::fromUtf8("batch: 7 – €");
    h.SpotKHz = "1.000";
    h.ModeName = "kt  ";
    h.YTitle = "|Z| [Ohm]";
    h.Y2Title = "theta [deg]";
    return h;
}

// The line end can be chosen so that a whole file, header included, can be built with bare LF or
// bare CR.
QByteArray HeaderBytes(const char* eol = "\r\n") {
    QByteArray out;
    for (const QString& line : DataTableHeaderLines(Header()))
        out += ToWin1252(line) + eol;
    return out;
}

// Three numbers of 16 characters with tabs between them, 50 characters in all: the form that the
// writer gives a row.
constexpr const char* kRow = " 1.0000000E+0002\t 2.5000000E+0003\t-1.2345678E-0004";

TEST(DataTableBytes, ReadsLikeTheLineReader) {
    const QByteArray header = HeaderBytes();
    const QByteArray cases[] = {
        header + kRow + "\r\n" + kRow + "\r\n",
        HeaderBytes("\n") + kRow + "\n" + kRow,               // bare LF, no end on the last line
        HeaderBytes("\r") + kRow + "\r" + kRow + "\r",        // bare CR
        header + kRow + "\n\r\n" + kRow + "\r\r\n",           // blank lines in the middle
        header + kRow + "\r\n\r\n  \t\r\n\v\r\n\xA0\r\n\r\n", // blank lines at the end
        header + kRow + "\r\n \t 1.0000000E+0002 \t\t 2.0E3\t-4  extra items\t\r\n",
        header + "1234.5 -0.000123 1e3\r\n+5 .5 5.\r\n+-1 1E+0400 1e-400\r\n",
        header + "nan NAN -inf\r\nInfinity -nan nan(123)\r\n",
        header + kRow + "\r\n 1.0000000E+0002\t 9.9999999E+0308\t 1.0000000E+0000\r\n",
        header + "1e-400 0.00000e-330 -1.5e-9999\r\n1 2 1e400\r\n",
        header + "1 2 -1.7976931348623159e308\r\n",
        header + "1 2 1000000000000000000000000000e280\r\n",
        header + "1 2 0.0000000000000000000001e-300\r\n",
        header + " 1.0000000E-0300  1.0000000E+0300 -9.9999999E+0022\r\n",
        header + " 1.0000000E+0023  4.9406565E-0324 -0.0000000E+0000\r\n",
        header + " 1.0000000e+0002  1.0000000E+002  1.0000000E+00002\r\n",
        header + " 1.2345000E+0003x 1 2\r\n" + kRow + "\r\n",
        header + kRow + "\r\n1 2\r\n" + kRow + "\r\n", // a bad row in the middle
        header + kRow + "\r\n1 2 0x10\r\n",
        header + kRow + "\r\n1 2 3\xE9\r\n",
        header + kRow + "\r\n1 - 3\r\n",
        header + "9.99999999 99999999.5 1.00000005\r\n",
        header + "-1.2345000E+0003\t+1.2345000E+0003\t1.2345000E+0003\r\n",
        header + kRow + "\r\n\v\r\n" + kRow + "\r\n",
        header + kRow + "\r\n1\x00 2 3\r\n",
        header,
        header.first(header.size() - 2),
        header.first(header.size() / 2),
        QByteArray(),
        "\r\n\r\n" + header.first(20),
        HeaderBytes().replace("\r\n", "\r") + "\n" + kRow, // line 20 ends in CR, then an LF
    };
    for (const QByteArray& bytes : cases)
        ExpectSameInPieces(bytes, PlainRead(bytes), bytes.toStdString());
}

// Rows made of tricky items, separators and line ends in random order.
TEST(DataTableBytes, ReadsRandomTablesLikeTheLineReader) {
    // The order matters. The draw below takes one of the first eight in three of four cases and
    // one of all sixteen otherwise, so the first eight come up in 3/4 + 1/4 * 1/2 = 7/8 of the
    // draws. Items that spoil a row belong in the second half, or few tables would get past their
    // first rows.
    const char* items[] = {" 1.0000000E+0002",
                           "-9.9999999E-0022",
                           " 4.4000000E+0001",
                           "1.0000000E+0002",
                           "1e300",
                           "-1e-300",
                           "nan",
                           "-INF",
                           "+2",
                           "2.",
                           ".",
                           "-",
                           "1,5",
                           "7",
                           "0",
                           "-0"};
    const char* gaps[] = {" ", "\t", "  ", " \t "};
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::mt19937 random(12);
    for (int table = 0; table < 2000; ++table) {
        QByteArray bytes = HeaderBytes();
        const int rows = static_cast<int>(random() % 8);
        for (int r = 0; r < rows; ++r) {
            // Gives 0 to 4 items: none makes a blank line, one or two a row that is too short, and
            // four a row with an extra item to be ignored.
            const int count = static_cast<int>(random() % 5);
            if (random() % 2) bytes += gaps[random() % std::size(gaps)];
            for (int k = 0; k < count; ++k) {
                if (k > 0) bytes += gaps[random() % std::size(gaps)];
                // mostly numbers, so that tables get past the first rows
                bytes += items[random() % 4 == 0 ? random() % std::size(items) : random() % 8];
            }
            bytes += ends[random() % std::size(ends)];
        }
        ExpectSameInPieces(bytes, PlainRead(bytes), bytes.toStdString());
        // Stops at the first table that differs. Its bytes are in the failure's trace, and up to
        // 2000 further tables would only bury them.
        if (HasFailure()) return;
    }
}

std::vector<double> TrickyValues() {
    std::vector<double> v = {0.0,        -0.0,      NAN,        -NAN,       INFINITY,      -INFINITY,
                             1e-300,     1e300,     -1e300,     9.99999999, 9.999999949,   9.99999995,
                             99999999.5, 123456785, 12345678.5, 1.00000005, 0.04,          110000,
                             -45.5,      1234.5,    -0.000123,  DBL_MAX,    DBL_MIN,       5e-324,
                             1e22,       1e23,      1e-15,      1e-16,      2.5e-8,        0.1,
                             0.7,        1.0 / 3,   2.0 / 3,    100.5,      99999999.4999, 1e8};
    // Around each power of ten the eight-digit rounding changes the number of digits: the double
    // just below 1000 has to be written as 1.0000000E+0003. The factors 9.99999995 and 1.00000005
    // put the value about halfway between two neighbouring eight-digit numbers, where the smallest
    // error in rounding shows.
    for (int e = -30; e <= 30; ++e) {
        const double p = std::pow(10.0, e);
        for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), 9.99999995 * p, 1.00000005 * p})
            v.push_back(x);
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    // Every second value is negative, so both signs meet the whole range of exponents from -40 to
    // 40.
    for (int i = 0; i < 200000; ++i) {
        const double x = mantissa(random) * std::pow(10.0, exponent(random));
        v.push_back(i % 2 ? -x : x);
    }
    for (int i = 0; i < 20000; ++i) // any bit pattern, subnormals and huge values included
        v.push_back(std::bit_cast<double>(random()));
    return v;
}

TEST(DataTableBytes, NumbersAsTableNumberWritesThem) {
    for (double v : TrickyValues()) {
        char out[17] = {};
        // The function returns the position behind its 16 characters. The text is then compared by
        // length, so the check does not rely on a NUL written after it.
        ASSERT_EQ(PutTableNumber(out, v), out + 16);
        ASSERT_EQ(std::string(out, 16), TableNumber(v)) << v;
    }
}

TEST(DataTableBytes, FixedFormReadsAsFromChars) {
    for (double v : TrickyValues()) {
        const std::string text = TableNumber(v);
        // Items reach the readers without their leading blanks: one in front of a positive number,
        // 13 in front of NAN. The view points into "text", which therefore has to stay alive and
        // unchanged until the end of the pass.
        const std::string_view item = std::string_view(text).substr(text.find_first_not_of(' '));
        double fixed = 0;
        // The quick reader may decline an item, and "fixed" is then not looked at. If it accepts
        // one, its result must equal the general reader's to the last bit. The general reader has
        // to take everything that TableNumber writes, NAN and infinities included.
        const bool quick = ReadFixedTableItem(item, fixed);
        const std::optional<double> plain = ReadTableItem(item);
        ASSERT_TRUE(plain) << text;
        if (quick) {
            ASSERT_EQ(Bits(fixed), Bits(*plain)) << text;
        }
        // the table's usual range takes the quick way
        if (std::fabs(v) >= 1e-14 && std::fabs(v) < 1e15) {
            // Zero, NaN and infinities do not meet the condition above, so the quick reader is
            // free to decline them.
            EXPECT_TRUE(quick) << text;
        }
    }
}

TEST(DataTableBytes, WritesLikeTheLineWriter) {
    std::vector<DataTableRow> rows;
    const std::vector<double> values = TrickyValues();
    // The sum i + 2 is compared rather than size() - 2, which would wrap around to a huge unsigned
    // number for a list of fewer than two values. A remainder of one or two values would be left
    // out.
    for (std::size_t i = 0; i + 2 < values.size(); i += 3)
        rows.push_back({values[i], values[i + 1], values[i + 2]});
    EXPECT_EQ(DataTableBytes(Header(), rows), PlainBytes(Header(), rows));
    EXPECT_EQ(DataTableBytes(Header(), {}), PlainBytes(Header(), {}));
}

TEST(DataTableBytes, FilesRoundTrip) {
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    std::vector<DataTableRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({40 + i * 0.11, 1e3 / (i + 1), -90.0 + i * 0.18});
    WriteDataTableFile(name, Header(), rows);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, PlainBytes(Header(), rows));
    const DataTableText read = ReadDataTableFile(name);
    ExpectSame(read, PlainRead(bytes), "file");
    ASSERT_EQ(read.Rows.size(), rows.size());
    EXPECT_FALSE(read.BadLine);
    EXPECT_EQ(read.Header.Operator, Header().Operator);
    // Eight digits are kept, so X comes back rounded: 149.89 is written as 1.4989000E+0002, in
    // steps of 0.00001. Half a step is the largest error, and the tolerance of about 0.000015
    // leaves room for it.
    EXPECT_NEAR(read.Rows[999].X, rows[999].X, 1e-7 * rows[999].X);
}

// An empty file reads as no rows; a missing one is an error.
TEST(DataTableBytes, EmptyAndMissingFiles) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.txt");
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const DataTableText read = ReadDataTableFile(empty);
    EXPECT_TRUE(read.Rows.empty());
    EXPECT_FALSE(read.BadLine);
    EXPECT_THROW(ReadDataTableFile(dir.filePath("missing.txt")), EInOutError);
    // so is a file that cannot be written
    EXPECT_THROW(WriteDataTableFile(dir.filePath("no/such/folder/t.txt"), Header(), {}), EInOutError);
}

// A file cut short while it is read: either the table as it was, the table
// as it is after the cut (its last row damaged), or an error naming the file;
// never a signal.
TEST(DataTableBytes, AFileCutShortUnderTheReader) {
    QTemporaryDir dir;
    const QString name = dir.filePath("cut.txt");
    std::vector<DataTableRow> rows;
    for (int i = 0; i < 100000; ++i)
        rows.push_back({40 + i * 0.01, 1e3 / (i + 1), -90.0 + i * 1e-3});
    WriteDataTableFile(name, Header(), rows);
    const qint64 size = QFileInfo(name).size();
    const qint64 cut = size / 3 + 7; // within a row
    const QByteArray whole = ReadFileBytes(name);
    // The expected table if the reader sees only the shortened file. The cut falls inside a row,
    // so this usually differs from the whole table by a damaged last row as well as by its length.
    const DataTableText afterCut = PlainRead(whole.first(cut));
    int errors = 0;
    for (int run = 0; run < 40; ++run) {
        // ReadWrite does not empty the file. Writing all bytes from the start restores what the
        // previous run's cut removed.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(whole), size);
        // QFile buffers its writes. Without the flush the reader could meet a file whose end has
        // not been written yet, and fail for a reason that has nothing to do with the cut.
        f.flush();
        std::thread cutter([&f, cut, run] {
            // The delay grows by 50 microseconds with each run, from 0 to 1950, to let the cut
            // fall before, during or after the read on machines of different speed.
            std::this_thread::sleep_for(std::chrono::microseconds(50 * run));
            f.resize(cut);
        });
        // Only EXPECT checks may stand between the thread's start and its join. An ASSERT would
        // return from the test with the thread still joinable, and destroying such a std::thread
        // ends the whole program.
        try {
            const DataTableText t = ReadDataTableFile(name);
            // The full number of rows means that the reader was done before the cut. Any other
            // number must be that of the shortened file, with the same bad line.
            if (t.Rows.size() != rows.size()) {
                EXPECT_EQ(t.Rows.size(), afterCut.Rows.size()) << "run " << run;
                EXPECT_EQ(t.BadLine, afterCut.BadLine) << "run " << run;
            }
        } catch (const EInOutError& e) {
            ++errors;
            EXPECT_NE(std::string(e.what()).find(name.toStdString()), std::string::npos) << e.what();
        }
        // The thread uses "f" by reference, so it has to end before "f" goes out of scope with
        // this pass.
        cutter.join();
    }
    // Printed and not checked: how many reads meet the cut depends on the machine's timing, and
    // none at all is a valid outcome.
    std::printf("%d of 40 reads met the cut\n", errors);
}

} // namespace
