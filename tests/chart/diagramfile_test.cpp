// The binary diagram file: layout, round trip, damaged and short files,
// failed saves.
#include "base/errors.h"
#include "chart/diagramfile.h"
#include "chart/fastgraph.h"

#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <bit>
#include <csignal>
#include <sys/resource.h>

namespace {

// Saves charts into a temporary folder, takes the bytes apart at fixed offsets or alters them, and
// loads them again, so that writer and reader are held to the layout and not merely to each other.
// A file is 523 bytes of tag, title, settings, three axis records and 25 point counts, then a
// section for each series with points, then the comment count and comments. SaveBytes supplies
// valid bytes, the At helpers decode them, and PutI32 and WriteAll make damaged files from them. A
// load that fails throws EInOutError and keeps what it had read.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The fatal checks work because the function returns void. They leave this helper, not the calling
// test, which goes on.
void WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Decodes byte by byte order and not by a pointer cast, since many fields stand at odd offsets
// such as 89.
std::int32_t I32At(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<std::int32_t>(d.constData() + at);
}
// The bits travel as an integer, which keeps a NaN as it was stored.
double F64At(const QByteArray& d, qsizetype at) {
    return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(d.constData() + at));
}
QByteArray ShortStringAt(const QByteArray& d, qsizetype at) {
    // Without the cast a length above 127 would turn negative where char is signed; comments can
    // have 200 characters.
    return d.mid(at + 1, static_cast<unsigned char>(d[at]));
}
// Overwrites four bytes in place, so all later offsets stay valid.
void PutI32(QByteArray& d, qsizetype at, std::int32_t v) {
    qToLittleEndian(v, d.data() + at);
}

// A chart whose every stored field differs from the defaults.
void FillChart(TFastGraph& g) {
    // The last character takes two bytes in UTF-8 and one in the file, so a missing conversion
    // shows. The title counts 17 characters, which the short-file cases rely on.
    g.Title = QString::fromUtf8("Coupling Factor \xc3\xa4");
    g.TitleFontSize = 12;
    g.ShowPoints = true;
    g.BackgroundColor = 0x00F0E0D0;
    g.LineColor = 0x00102030;
    g.GridColor = 0x00405060;
    int i = 0;
    // Each axis gets its own numbers and flag pattern, so swapped records or swapped flags cannot
    // go unnoticed.
    for (tfastaxis* a : {&g.XAxis, &g.YAxis, &g.Y2Axis}) {
        ++i;
        a->Title = QString::fromUtf8("theta [\xc2\xb0] ") + QString::number(i);
        a->Min = 0.04 * i;
        a->Max = 110000.5 + i;
        a->Log = i == 1;
        a->Autoscale = i == 2;
        a->Grid = true;
        a->Centered = i == 3;
        a->Visible = i != 2;
        a->TitleColor = 0x000000FF * static_cast<TColor>(i);
    }
    // Series 2 leaves a gap before it and series 25 is the last one with a count in the header, so
    // both the skipping of empty series and the upper end are covered.
    g.Series[2].Visible = true;
    g.Series[2].Axis = 1;
    g.Series[2].Color = 0x00123456;
    g.Series[2].Style = psDashDot;
    g.Series[2].Width = 3;
    // The points run from (10, 0) to (4, -3): X falls and no Y is positive, which leaves YMinPos
    // at its start value 1e301.
    for (int k = 0; k < 7; ++k)
        g.AddPoint(2, 10.0 - k, -0.5 * k);
    g.Series[25].Visible = true;
    // A tiny number and a NaN must survive unchanged.
    g.AddPoint(25, 1e-300, std::numeric_limits<double>::quiet_NaN());
    g.AddPoint(25, -2, 0);
    g.Comments = QStringList{"first", QString::fromUtf8("\xc2\xb5m"), ""};
}

class DiagramFile : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Saves under chart.dia unless told otherwise; several tests call this just for the file and
    // then load it by that name.
    QByteArray SaveBytes(const TFastGraph& g, const QString& name = "chart.dia") {
        g.SaveToFile(Path(name));
        return ReadAll(Path(name));
    }
    // A new fixture, and with it a new folder, is made for each test, so repeated file names do
    // not clash. The folder is removed with the fixture.
    QTemporaryDir dir_;
};

TEST_F(DiagramFile, EmptyChartIs527BytesWithTheTagFirst) {
    TFastGraph g;
    const QByteArray d = SaveBytes(g);
    // 523 bytes of header plus 4 for the comment count; series without points take no space beyond
    // their count.
    ASSERT_EQ(d.size(), 527);
    // The literal is split because a hex escape takes as many hex digits as follow: in one piece,
    // the F would become part of the length byte.
    EXPECT_EQ(d.left(7), QByteArray("\x06"
                                    "FG1.0f"));
    EXPECT_EQ(ShortStringAt(d, 7), "FastGraph v1.0f");
    EXPECT_EQ(I32At(d, 101), 16);
    for (int n = 0; n < 25; ++n)
        EXPECT_EQ(I32At(d, 423 + 4 * n), 0);
    EXPECT_EQ(I32At(d, 523), 0) << "no comments";
}

TEST_F(DiagramFile, FieldsStandAtTheirOffsets) {
    TFastGraph g;
    FillChart(g);
    const QByteArray d = SaveBytes(g);
    EXPECT_EQ(d[88], 1) << "ShowPoints";
    EXPECT_EQ(I32At(d, 89), 0x00F0E0D0);
    EXPECT_EQ(I32At(d, 93), 0x00102030);
    EXPECT_EQ(I32At(d, 97), 0x00405060);
    EXPECT_EQ(I32At(d, 101), 12);
    EXPECT_EQ(ShortStringAt(d, 7), QByteArray("Coupling Factor \xe4")) << "Windows-1252";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // An axis record has 106 bytes: title 81, Min and Max 8 each, five flag bytes, colour 4.
        const qsizetype a = 105 + 106 * i;
        EXPECT_EQ(ShortStringAt(d, a), QByteArray("theta [\xb0] ") + QByteArray::number(i + 1));
        EXPECT_EQ(F64At(d, a + 81), 0.04 * (i + 1));
        EXPECT_EQ(F64At(d, a + 89), 110000.5 + i + 1);
        // Flag order is Log, Autoscale, Grid, Centered, Visible. The explicit size 5 is needed
        // because the patterns contain zero bytes, at which a plain literal would end.
        EXPECT_EQ(d.mid(a + 97, 5), QByteArray::fromRawData(i == 0   ? "\1\0\1\0\1"
                                                            : i == 1 ? "\0\1\1\0\0"
                                                                     : "\0\0\1\1\1",
                                                            5));
        EXPECT_EQ(I32At(d, a + 102), 0xFF * (i + 1));
    }
    // Counts start with series 1, so series n is found at 423 + 4 x (n - 1).
    EXPECT_EQ(I32At(d, 423 + 4 * 1), 7);
    EXPECT_EQ(I32At(d, 423 + 4 * 24), 2);

    // series 2 first, then series 25, each 62 + 16 x count bytes
    const qsizetype s2 = 523;
    EXPECT_EQ(d[s2], 1);
    EXPECT_EQ(I32At(d, s2 + 1), 1);
    EXPECT_EQ(I32At(d, s2 + 5), 0x00123456);
    EXPECT_EQ(d[s2 + 9], psDashDot);
    EXPECT_EQ(I32At(d, s2 + 10), 3);
    const double extents[] = {10, 4, 0, -3, 4, 1e301}; // XMax XMin YMax YMin XMinPos YMinPos
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(F64At(d, s2 + 14 + 8 * k), extents[k]) << k;
    EXPECT_EQ(F64At(d, s2 + 62), 10.0);
    EXPECT_EQ(F64At(d, s2 + 62 + 8), 0.0);
    // The Y of the seventh point: six records of 16 bytes, then 8 bytes of X.
    EXPECT_EQ(F64At(d, s2 + 62 + 16 * 6 + 8), -3.0);
    // 523 + 62 + 112 = 697, which puts the comments at 697 + 62 + 32 = 791.
    const qsizetype s25 = s2 + 62 + 16 * 7;
    EXPECT_EQ(F64At(d, s25 + 62), 1e-300);
    EXPECT_TRUE(std::isnan(F64At(d, s25 + 62 + 8)));

    const qsizetype comments = s25 + 62 + 16 * 2;
    EXPECT_EQ(I32At(d, comments), 3);
    EXPECT_EQ(ShortStringAt(d, comments + 4), "first");
    // A comment takes a length byte and 200 bytes of text, however short it is.
    EXPECT_EQ(ShortStringAt(d, comments + 4 + 201), "\xb5m");
    EXPECT_EQ(d.size(), comments + 4 + 3 * 201);
}

TEST_F(DiagramFile, TwoSeriesOf401PointsGive13483Bytes) {
    TFastGraph g;
    for (int k = 0; k < 401; ++k) {
        g.AddPoint(1, 0.04 + k, 100.0 * k);
        g.AddPoint(2, 0.04 + k, -90.0 + k);
    }
    // Each section has 62 + 16 x 401 = 6478 bytes; two of them and the 527 of an empty chart make
    // 13483.
    EXPECT_EQ(SaveBytes(g).size(), 13483);
}

TEST_F(DiagramFile, RoundTripKeepsEveryField) {
    TFastGraph a;
    FillChart(a);
    const QByteArray first = SaveBytes(a, "a.dia");
    TFastGraph b;
    b.LoadFromFile(Path("a.dia"));

    EXPECT_EQ(b.FormatTag, "FG1.0f");
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.TitleFontSize, 12);
    EXPECT_TRUE(b.ShowPoints);
    EXPECT_EQ(b.BackgroundColor, a.BackgroundColor);
    EXPECT_EQ(b.LineColor, a.LineColor);
    EXPECT_EQ(b.GridColor, a.GridColor);
    const tfastaxis* as[] = {&a.XAxis, &a.YAxis, &a.Y2Axis};
    const tfastaxis* bs[] = {&b.XAxis, &b.YAxis, &b.Y2Axis};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bs[i]->Title, as[i]->Title);
        EXPECT_EQ(bs[i]->Min, as[i]->Min);
        EXPECT_EQ(bs[i]->Max, as[i]->Max);
        EXPECT_EQ(bs[i]->Log, as[i]->Log);
        EXPECT_EQ(bs[i]->Autoscale, as[i]->Autoscale);
        EXPECT_EQ(bs[i]->Grid, as[i]->Grid);
        EXPECT_EQ(bs[i]->Centered, as[i]->Centered);
        EXPECT_EQ(bs[i]->Visible, as[i]->Visible);
        EXPECT_EQ(bs[i]->TitleColor, as[i]->TitleColor);
    }
    for (int n : {2, 25}) {
        SCOPED_TRACE(n);
        const TFastSeries& x = a.Series[n];
        const TFastSeries& y = b.Series[n];
        EXPECT_EQ(y.Visible, x.Visible);
        EXPECT_EQ(y.Axis, x.Axis);
        EXPECT_EQ(y.Color, x.Color);
        EXPECT_EQ(y.Style, x.Style);
        EXPECT_EQ(y.Width, x.Width);
        ASSERT_EQ(y.Points.size(), x.Points.size());
        for (std::size_t k = 0; k < x.Points.size(); ++k) {
            // Compared as bits, because a NaN is unequal to itself and the first Y of series 2 is
            // -0.5 x 0 = -0.0, which would pass as equal to plain 0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y.Points[k].X),
                      std::bit_cast<std::uint64_t>(x.Points[k].X));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y.Points[k].Y),
                      std::bit_cast<std::uint64_t>(x.Points[k].Y));
        }
        for (auto m : {&TFastSeries::XMax, &TFastSeries::XMin, &TFastSeries::YMax, &TFastSeries::YMin,
                       &TFastSeries::XMinPos, &TFastSeries::YMinPos})
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y.*m), std::bit_cast<std::uint64_t>(x.*m));
    }
    EXPECT_EQ(b.Comments, a.Comments);
    // Also covers fields not compared above: whatever the load dropped would be missing from the
    // second file.
    EXPECT_EQ(SaveBytes(b, "b.dia"), first) << "saving the loaded chart writes the same bytes";
}

TEST_F(DiagramFile, ExtentsComeFromTheFileNotFromThePoints) {
    TFastGraph a;
    a.AddPoint(1, 1, 2);
    QByteArray d = SaveBytes(a);
    // Values the single point (1, 2) could not give, so a load that recomputed the extents would
    // be noticed.
    const double stored[] = {500, -500, 600, -600, 0.5, 0.25};
    // Series 1 is the first with points, so its section starts at 523 and its six extents 14 bytes
    // later.
    for (int k = 0; k < 6; ++k)
        qToLittleEndian(std::bit_cast<std::uint64_t>(stored[k]), d.data() + 523 + 14 + 8 * k);
    WriteAll(Path("edited.dia"), d);
    TFastGraph b;
    b.LoadFromFile(Path("edited.dia"));
    const TFastSeries& s = b.Series[1];
    EXPECT_EQ(s.XMax, 500);
    EXPECT_EQ(s.XMin, -500);
    EXPECT_EQ(s.YMax, 600);
    EXPECT_EQ(s.YMin, -600);
    EXPECT_EQ(s.XMinPos, 0.5);
    EXPECT_EQ(s.YMinPos, 0.25);
}

TEST_F(DiagramFile, SeriesWithoutSectionKeepAttributesAndLoseTheirPoints) {
    TFastGraph a;
    a.AddPoint(1, 1, 1);
    SaveBytes(a);
    TFastGraph b;
    // Set before loading a file that holds nothing for series 7: the load clears points and
    // extents, but the attributes have no stored value to replace them.
    b.Series[7].Visible = true;
    b.Series[7].Axis = 1;
    b.Series[7].Color = 0x00ABCDEF;
    b.Series[7].Width = 4;
    b.AddPoint(7, 3, 4);
    b.LoadFromFile(Path("chart.dia"));
    const TFastSeries& s = b.Series[7];
    EXPECT_TRUE(s.Points.empty());
    EXPECT_TRUE(s.Visible);
    EXPECT_EQ(s.Axis, 1);
    EXPECT_EQ(s.Color, 0x00ABCDEFu);
    EXPECT_EQ(s.Width, 4);
    // The extents are back at their start values, maxima at -1e301 and smallest positive values at
    // 1e301, so that the first new point replaces them.
    EXPECT_EQ(s.XMax, -1e301);
    EXPECT_EQ(s.YMinPos, 1e301);
    EXPECT_EQ(b.Series[1].Points.size(), 1u);
}

TEST_F(DiagramFile, ForeignTagLoadsAndIsWrittenBack) {
    TFastGraph a;
    QByteArray d = SaveBytes(a);
    // Seven bytes replace seven, so the rest of the layout does not move.
    d.replace(0, 7,
              QByteArray("\x06"
                         "FG1.0d"));
    WriteAll(Path("old.dia"), d);
    TFastGraph b;
    b.LoadFromFile(Path("old.dia"));
    EXPECT_EQ(b.FormatTag, "FG1.0d");
    EXPECT_EQ(SaveBytes(b, "again.dia").left(7), QByteArray("\x06"
                                                            "FG1.0d"));
}

TEST_F(DiagramFile, CommentsAreAppendedSoASecondLoadDoublesThem) {
    TFastGraph a;
    a.Comments = QStringList{"one", "two"};
    SaveBytes(a);
    TFastGraph b;
    b.LoadFromFile(Path("chart.dia"));
    // Points are cleared by a load, comments are not; a caller who wants just the file's comments
    // has to empty the list first.
    b.LoadFromFile(Path("chart.dia"));
    EXPECT_EQ(b.Comments, (QStringList{"one", "two", "one", "two"}));
}

TEST_F(DiagramFile, LongTextsAreCutToTheirMaximum) {
    TFastGraph a;
    a.Comments = QStringList{QString(250, 'c')};
    a.Title = QString(90, 't'); // set directly, past the setter's cut
    a.FormatTag = "FG1.0f-extra";
    const QByteArray d = SaveBytes(a);
    // An overlong text must not stretch the file: the comment still takes 201 bytes, and title and
    // tag keep their fixed places.
    EXPECT_EQ(d.size(), 527 + 201);
    TFastGraph b;
    b.LoadFromFile(Path("chart.dia"));
    EXPECT_EQ(b.Comments, QStringList{QString(200, 'c')});
    EXPECT_EQ(b.Title, QString(80, 't'));
    EXPECT_EQ(b.FormatTag, "FG1.0f");
}

TEST_F(DiagramFile, LengthBytesAboveTheMaximumReadAsTheMaximum) {
    TFastGraph a;
    a.Comments = QStringList{"note"};
    QByteArray d = SaveBytes(a);
    // Just the length bytes change. Since each text occupies a fixed block, the fields behind it
    // must still be found; taking 200 bytes for the tag would run over title and axes.
    d[0] = static_cast<char>(200);   // tag
    d[7] = static_cast<char>(255);   // title
    d[105] = static_cast<char>(81);  // X axis title
    d[527] = static_cast<char>(201); // comment
    WriteAll(Path("damaged.dia"), d);
    TFastGraph b;
    b.LoadFromFile(Path("damaged.dia"));
    EXPECT_EQ(b.FormatTag.size(), 6);
    EXPECT_EQ(b.Title.size(), 80);
    // The rest of the 80 characters is whatever the block held behind the text, so the test looks
    // at the start alone.
    EXPECT_TRUE(b.Title.startsWith("FastGraph v1.0f"));
    EXPECT_EQ(b.XAxis.Title.size(), 80);
    EXPECT_EQ(b.Comments.size(), 1);
    EXPECT_EQ(b.Comments[0].size(), 200);
    EXPECT_TRUE(b.Comments[0].startsWith("note"));
}

TEST_F(DiagramFile, NegativeCountsHaveNoSection) {
    TFastGraph a;
    a.AddPoint(2, 5, 6);
    QByteArray d = SaveBytes(a);
    // With -3 read as no points, the reader must go straight on to the section of series 2 at 523.
    PutI32(d, 423, -3); // series 1
    WriteAll(Path("negative.dia"), d);
    TFastGraph b;
    b.LoadFromFile(Path("negative.dia"));
    EXPECT_TRUE(b.Series[1].Points.empty());
    ASSERT_EQ(b.Series[2].Points.size(), 1u);
    EXPECT_EQ(b.Series[2].Points[0].Y, 6);
}

// A file cut short: the error names the file, and what was read stays.
TEST_F(DiagramFile, ShortFilesFailAndKeepWhatWasRead) {
    TFastGraph a;
    FillChart(a);
    a.Comments = QStringList{"c1", "c2"};
    const QByteArray full = SaveBytes(a);
    // Same places as in the offset test: series 25 at 697, comments at 791.
    const qsizetype s25 = 523 + 62 + 16 * 7;
    const qsizetype comments = s25 + 62 + 16 * 2;
    // Whole records count, broken ones do not: 523 + 62 + 16 x 3 + 5 ends five bytes into the
    // fourth point, so three stay. Likewise a title cut at byte 50 is not taken over in part, and
    // one complete comment stays when the second is cut.
    const struct {
        const char* what;
        qsizetype length;
        int titleChars;       // -1: default title stays
        std::size_t points2;  // points of series 2 afterwards
        std::size_t points25; // points of series 25 afterwards
        qsizetype comments;   // comment lines afterwards
    } cases[] = {
        {"empty file", 0, -1, 0, 0, 0},
        {"inside the title", 50, -1, 0, 0, 0},
        {"inside the counts", 430, 17, 0, 0, 0},
        {"inside a section header", 523 + 30, 17, 0, 0, 0},
        {"inside a point record", 523 + 62 + 16 * 3 + 5, 17, 3, 0, 0},
        {"inside the last point", s25 + 62 + 16 + 15, 17, 7, 1, 0},
        {"before the comment count", comments, 17, 7, 2, 0},
        {"inside the second comment", comments + 4 + 201 + 100, 17, 7, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("short.dia");
        WriteAll(path, full.left(c.length));
        TFastGraph b;
        // An old point that has to vanish in each case, even with an empty file.
        b.AddPoint(2, 1, 1);
        try {
            b.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Read beyond end of file: " + path.toStdString());
        }
        if (c.titleChars < 0)
            EXPECT_EQ(b.Title, "FastGraph v1.0f");
        else
            EXPECT_EQ(b.Title.size(), c.titleChars);
        EXPECT_EQ(b.Series[2].Points.size(), c.points2);
        EXPECT_EQ(b.Series[25].Points.size(), c.points25);
        EXPECT_EQ(b.Comments.size(), c.comments);
        // The kept points are those of the file, starting at X = 10, and not the old one at X = 1.
        for (std::size_t k = 0; k < b.Series[2].Points.size(); ++k)
            EXPECT_EQ(b.Series[2].Points[k].X, 10.0 - static_cast<double>(k));
    }
}

TEST_F(DiagramFile, HugeCountsInATinyFileFailWithoutHugeAllocations) {
    TFastGraph a;
    a.AddPoint(1, 1, 1);
    QByteArray d = SaveBytes(a);
    // The largest count, about 34 GB at 16 bytes a point: reserving memory for it up front would
    // fail or exhaust the machine.
    PutI32(d, 423, 0x7FFFFFFF);
    WriteAll(Path("huge.dia"), d);
    TFastGraph b;
    EXPECT_THROW(b.LoadFromFile(Path("huge.dia")), EInOutError);
    // One whole point can be read; the 4 bytes of the comment count behind it are too few for a
    // second.
    EXPECT_EQ(b.Series[1].Points.size(), 1u);

    // the same through a sequential device, whose size is unknown
    TFastGraph c;
    // The buffer works on d itself, so the edits below reach the reader although it is already
    // open.
    QBuffer buffer(&d);
    buffer.open(QIODevice::ReadOnly);
    PutI32(d, 523 + 62 + 16, 0); // cut after the point, before the comment count: no comment count follows
    d.truncate(523 + 62 + 16);
    d[423] = static_cast<char>(0xFF);
    EXPECT_THROW(diagram::Read(c, buffer, "buffer"), EInOutError);
}

TEST_F(DiagramFile, MissingFileFailsWithTheSystemTextAfterClearingTheSeries) {
    TFastGraph b;
    // Shows that the series are cleared before the file is opened: the point is gone although
    // nothing could be read.
    b.AddPoint(3, 1, 1);
    const QString path = Path("missing.dia");
    try {
        b.LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos);
    }
    EXPECT_TRUE(b.Series[3].Points.empty());
}

TEST_F(DiagramFile, LoadingNeedsOnlyReadAccessAndLeavesTheFileAsItWas) {
    TFastGraph a;
    FillChart(a);
    const QByteArray before = SaveBytes(a);
    // Opening for writing would now fail for an ordinary user, so the load has to ask for reading
    // alone.
    QFile::setPermissions(Path("chart.dia"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QDateTime modified = QFileInfo(Path("chart.dia")).lastModified();
    TFastGraph b;
    b.LoadFromFile(Path("chart.dia"));
    EXPECT_EQ(b.Series[2].Points.size(), 7u);
    EXPECT_EQ(ReadAll(Path("chart.dia")), before);
    EXPECT_EQ(QFileInfo(Path("chart.dia")).lastModified(), modified);
}

TEST_F(DiagramFile, LoadingRequestsARepaint) {
    TFastGraph a;
    a.AddPoint(1, 1, 1);
    SaveBytes(a);
    TFastGraph b;
    b.resize(200, 100);
    b.show();
    // Several rounds let the first paint finish; otherwise it could be counted as the one caused
    // by the load.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int painted = b.PaintCount();
    b.LoadFromFile(Path("chart.dia"));
    // The load just requests the repaint; it happens when events are processed again.
    EXPECT_EQ(b.PaintCount(), painted) << "no immediate redraw";
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(b.PaintCount(), painted);
}

// A save that fails part-way (here: the file size limit) leaves the old file.
TEST_F(DiagramFile, FailedSaveLeavesTheOldFileUntouched) {
    TFastGraph old;
    old.Comments = QStringList{"old"};
    const QByteArray before = SaveBytes(old);

    TFastGraph big;
    // 1000 points make 527 + 62 + 16000 = 16589 bytes, well above the limit of 4096 set below, so
    // the save breaks off part-way.
    for (int k = 0; k < 1000; ++k)
        big.AddPoint(1, k, k);
    // Outcome and message are kept for later, so that the checks run after the limit object has
    // gone out of scope.
    bool failed = false;
    std::string message;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        try {
            big.SaveToFile(Path("chart.dia"));
        } catch (const EInOutError& e) {
            failed = true;
            message = e.what();
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, "File too large: " + Path("chart.dia").toStdString());
    // Holds only if the new data goes elsewhere first and replaces the old file after a complete
    // write.
    EXPECT_EQ(ReadAll(Path("chart.dia")), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"chart.dia"}) << "no temporary file left";
}

TEST_F(DiagramFile, SaveIntoAMissingFolderFailsWithTheFileName) {
    TFastGraph g;
    const QString path = Path("no/such/folder/chart.dia");
    try {
        g.SaveToFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        // The wording before the name is left open; the user must at least learn which file could
        // not be saved.
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
    }
}

} // namespace
