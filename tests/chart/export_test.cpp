// Picture export of a chart: bitmap, JPEG and enhanced metafile, and what an
// export must leave alone.
#include "base/errors.h"
#include "chart/emf/emfdevice.h"
#include "chart/emf/emfrecord.h"
#include "chart/fastgraph.h"
#include "chart/imagefile.h"
#include "tests/chart/emfreader.h"

#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>

namespace {

// Saves a chart in each export format, reads the file back and checks it byte by byte and, where
// Qt can decode it, as a picture. The fixture gives each test a freshly filled chart and its own
// temporary folder, so the same layout numbers hold throughout. The bitmap is compared with a
// direct Render of the chart, the JPEG is checked by walking its marker segments, and the metafile
// by tracking which font handle is selected when a text is written. Further tests cover side
// effects: the after-paint handler, the chart's data and the old file when an export fails.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Unlike EmfU32 this has no range check, so the caller must know that the four bytes lie within
// the data.
std::uint32_t U32(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<std::uint32_t>(d.constData() + at);
}
std::uint16_t U16(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<std::uint16_t>(d.constData() + at);
}
std::uint16_t BigU16(const QByteArray& d, qsizetype at) {
    return qFromBigEndian<std::uint16_t>(d.constData() + at);
}

// Red and blue are both 255, so the value is the same in 0x00BBGGRR and in RGB order and can be
// compared directly with metafile colours. Green is 0, which is what the picture checks look for.
constexpr TColor kMagenta = 0x00FF00FF;

// The measurement chart's look at its usual size, with fixed ranges.
void SetUpChart(TFastGraph& g) {
    // The pixel positions used by the tests, such as 39, 26, 616 and 407 for the plot, belong to
    // this size and these ranges; a change here means working them out again.
    g.resize(655, 446);
    g.Title = "Coupling Factor";
    g.XAxis.Title = "Frequency [kHz]";
    g.XAxis.Min = 0;
    g.XAxis.Max = 1000;
    g.YAxis.Title = "|Z|";
    g.YAxis.Log = true;
    g.YAxis.Min = 1;
    g.YAxis.Max = 1e5;
    g.Y2Axis.Title = QString::fromUtf8("theta [\xc2\xb0]");
    g.Y2Axis.Min = -90;
    g.Y2Axis.Max = 90;
    g.Series[1].Visible = true;
    g.Series[2].Visible = true;
    g.Series[2].Axis = 1;
    // Gives 401 points from 0 to 1000 in steps of 2.5. The peak is at k = 200 with 100 + 10000 =
    // 10100, and the base of 100 keeps the values positive for the logarithmic axis. The sine
    // stays within 80 either way, inside -90 to 90.
    for (int k = 0; k <= 400; ++k) {
        const double f = 2.5 * k;
        g.AddPoint(1, f, 100 + 1e4 * std::exp(-std::pow((f - 500) / 60, 2)));
        g.AddPoint(2, f, 80 * std::sin(f / 100));
    }
}

// Renders the chart as the exports do, for comparison.
QImage Rendered(TFastGraph& g) {
    // A new QImage has uninitialised pixels, so an exact comparison relies on Render painting the
    // whole area.
    QImage image(g.width(), g.height(), QImage::Format_RGB32);
    QPainter p(&image);
    g.Render(p, 0, 0, g.width(), g.height());
    return image;
}

class ChartExport : public ::testing::Test {
  protected:
    void SetUp() override { SetUpChart(chart_); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    TFastGraph chart_;
    QTemporaryDir dir_;
};

TEST_F(ChartExport, BitmapIs24BitOfTheControlSizeAndHoldsTheRendering) {
    chart_.SaveToBitmap(Path("chart.bmp"));
    const QByteArray d = ReadAll(Path("chart.bmp"));
    // Rows are padded to a multiple of four bytes: 655 * 3 = 1965 becomes 1968. The file is then
    // 54 + 1968 * 446 = 877782 bytes.
    const int stride = (655 * 3 + 3) / 4 * 4;
    ASSERT_EQ(d.left(2), "BM");
    EXPECT_EQ(U32(d, 2), static_cast<std::uint32_t>(d.size()));
    EXPECT_EQ(U32(d, 10), 54u);
    EXPECT_EQ(U32(d, 14), 40u);
    EXPECT_EQ(U32(d, 18), 655u);
    EXPECT_EQ(U32(d, 22), 446u) << "bottom-up";
    EXPECT_EQ(U16(d, 26), 1);
    EXPECT_EQ(U16(d, 28), 24);
    EXPECT_EQ(U32(d, 30), 0u) << "uncompressed";
    EXPECT_EQ(d.size(), 54 + stride * 446);

    // laid out for origin (0, 0) and the full size
    EXPECT_EQ(chart_.PlotRect, (TPlotRect{39, 26, 616, 407}));
    const auto pixel = [&](int x, int y) {
        // Row 0 of the picture is the last one stored, so 445 - y counts back from it. A pixel is
        // stored as blue, green, red, hence the reversed indexes below.
        const char* p = d.constData() + 54 + stride * (445 - y) + 3 * x;
        return QColor(static_cast<uchar>(p[2]), static_cast<uchar>(p[1]), static_cast<uchar>(p[0]));
    };
    const int midY = (26 + 407) / 2;
    EXPECT_EQ(pixel(39, midY), QColor(Qt::black)) << "the frame";
    EXPECT_EQ(pixel(616, midY), QColor(Qt::black));
    EXPECT_EQ(pixel(2, 2), QColor(Qt::white)) << "background";

    const QImage expected = Rendered(chart_);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(d, "BMP"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(ChartExport, BmpEncoderPadsRowsAndStoresThemBottomUp) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    image.setPixelColor(1, 0, QColor(4, 5, 6));
    image.setPixelColor(2, 0, QColor(7, 8, 9));
    image.setPixelColor(0, 1, QColor(10, 11, 12));
    image.setPixelColor(1, 1, QColor(13, 14, 15));
    image.setPixelColor(2, 1, QColor(16, 17, 18));
    const QByteArray d = EncodeBmp(image);
    // Three pixels take 9 bytes, padded to 12, so the two rows add 24 to the 54 header bytes.
    ASSERT_EQ(d.size(), 54 + 2 * 12);
    // bottom row first, blue-green-red, three padding bytes
    EXPECT_EQ(d.mid(54, 12), QByteArray("\x0c\x0b\x0a\x0f\x0e\x0d\x12\x11\x10\0\0\0", 12));
    EXPECT_EQ(d.mid(66, 12), QByteArray("\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0", 12));
}

// libjpeg's Annex K tables, scaled for quality 75 (factor 50 %).
std::array<int, 64> Scaled(const std::array<int, 64>& base) {
    std::array<int, 64> out{};
    // Adding 50 rounds to the nearest in integer arithmetic: 16 gives 850 / 100 = 8 and 11 gives
    // 600 / 100 = 6. The clamp keeps entries in the range of an 8-bit table and away from 0, which
    // could not serve as a divisor.
    for (std::size_t i = 0; i < 64; ++i)
        out[i] = std::clamp((base[i] * 50 + 50) / 100, 1, 255);
    return out;
}

TEST_F(ChartExport, JpegIsBaselineJfifOfQuality75) {
    chart_.SaveToJpeg(Path("chart.jpg"));
    const QByteArray d = ReadAll(Path("chart.jpg"));
    ASSERT_GT(d.size(), 20);
    EXPECT_EQ(BigU16(d, 0), 0xFFD8);
    EXPECT_EQ(BigU16(d, 2), 0xFFE0);
    EXPECT_EQ(d.mid(6, 5), QByteArray("JFIF\0", 5));

    constexpr std::array<int, 64> luminance = {
        16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
        69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
    constexpr std::array<int, 64> chrominance = {
        17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
        99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    // Turns a position in the file into a row-by-row index: entry 2 is 8, so the third stored
    // value belongs to the first column of the second row.
    constexpr int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

    // walk the marker segments up to the scan
    std::map<int, std::array<int, 64>> tables;
    bool baseline = false, progressive = false;
    qsizetype at = 2;
    // A segment's length counts its own two bytes but not the marker's, so the next marker is at +
    // 2 + length. The walk has to stop at the scan, 0xDA, because the coded data after it is not
    // divided into such segments.
    while (at + 4 <= d.size() && static_cast<uchar>(d[at]) == 0xFF) {
        const int marker = static_cast<uchar>(d[at + 1]);
        const int length = BigU16(d, at + 2);
        if (marker == 0xDB) {
            // One segment may hold several tables of 65 bytes: a byte with the precision in its
            // high half and the table number in its low half, then 64 values. A length of 67 gives
            // one pass, 132 gives two.
            for (qsizetype t = at + 4; t < at + 2 + length; t += 65) {
                ASSERT_EQ(static_cast<uchar>(d[t]) >> 4, 0) << "8-bit tables";
                std::array<int, 64>& table = tables[d[t] & 0x0F];
                for (int k = 0; k < 64; ++k)
                    table[static_cast<std::size_t>(zigzag[k])] = static_cast<uchar>(d[t + 1 + k]);
            }
        } else if (marker == 0xC0) {
            baseline = true;
            // One byte of sample precision follows the length, so the height is at 5, the width
            // after it at 7 and the component count at 9.
            EXPECT_EQ(BigU16(d, at + 5), 446);
            EXPECT_EQ(BigU16(d, at + 7), 655);
            EXPECT_EQ(static_cast<int>(d[at + 9]), 3) << "colour";
        } else if (marker == 0xC2) {
            progressive = true;
        } else if (marker == 0xDA) {
            break;
        }
        at += 2 + length;
    }
    EXPECT_TRUE(baseline);
    EXPECT_FALSE(progressive);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], Scaled(luminance));
    EXPECT_EQ(tables[1], Scaled(chrominance));

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(d, "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(655, 446));
    EXPECT_LT(qGray(decoded.pixel(39, (26 + 407) / 2)), 100) << "the frame, near black";
    EXPECT_GT(qGray(decoded.pixel(10, 200)), 200) << "the background, near white";
}

TEST_F(ChartExport, JpegOfAnEmptyPictureFailsWithTheLibrarysText) {
    try {
        EncodeJpeg(QImage());
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("JPEG: ", 0), 0u) << e.what();
    }
}

TEST_F(ChartExport, MetafileIsEmfWithTheAxisTextsRotatedAsOnScreen) {
    chart_.SaveToMetafile(Path("chart.wmf"));
    const QByteArray d = ReadAll(Path("chart.wmf"));
    const auto records = EmfRecords(d);
    ASSERT_GT(records.size(), 10u);
    EXPECT_EQ(records.front().type, emf::EMR_HEADER) << "EMF, not a placeable Windows metafile";
    EXPECT_NE(U32(d, 0), 0x9AC6CDD7u);
    EXPECT_EQ(records.back().type, emf::EMR_EOF);
    EXPECT_EQ(records.back().offset + records.back().size, d.size());
    EXPECT_EQ(EmfU32(d, 48), static_cast<std::uint32_t>(d.size()));
    EXPECT_EQ(EmfU32(d, 52), records.size());
    const EmfReference screen = EmfReference::Screen();
    EXPECT_EQ(EmfI32(d, 32), screen.millimetres.width() * 100) << "frame: the screen's physical size";
    EXPECT_EQ(EmfI32(d, 36), screen.millimetres.height() * 100);

    // the escapement of the font selected at each text
    std::map<std::uint32_t, int> fonts;
    std::uint32_t selected = 0;
    std::map<QString, int> escapementOf;
    QString all;
    // Follows the file as a player would. Handle numbers can pass from one kind of object to
    // another, so a pen or brush that takes over a number removes it from the font map; otherwise
    // selecting that pen would look like selecting a font.
    for (const EmfRecordView& r : records) {
        if (r.type == emf::EMR_EXTCREATEFONTINDIRECTW)
            fonts[EmfU32(d, r.offset + 8)] = EmfI32(d, r.offset + 20);
        if (r.type == emf::EMR_CREATEPEN || r.type == emf::EMR_CREATEBRUSHINDIRECT)
            fonts.erase(EmfU32(d, r.offset + 8));
        if (r.type == emf::EMR_SELECTOBJECT && fonts.count(EmfU32(d, r.offset + 8)))
            selected = EmfU32(d, r.offset + 8);
        if (r.type == emf::EMR_EXTTEXTOUTW) {
            escapementOf[EmfText(d, r)] = fonts[selected];
            all += EmfText(d, r) + "\n";
        }
    }
    EXPECT_EQ(escapementOf["Frequency [kHz]"], 0) << all.toStdString();
    EXPECT_EQ(escapementOf["|Z|"], 900);
    EXPECT_EQ(escapementOf[QString::fromUtf8("theta [\xc2\xb0]")], 2700);
    EXPECT_EQ(escapementOf["Coupling Factor"], 0);
    // Looking up an absent text with [] inserts 0, the very value expected next, so the label's
    // presence is counted first.
    EXPECT_EQ(escapementOf.count("500"), 1u) << "X label";
    EXPECT_EQ(escapementOf["500"], 0);
    EXPECT_EQ(escapementOf["10000"], 900) << "Y decade label";
    EXPECT_EQ(escapementOf["-60"], 2700) << "Y2 label";

    // the frame: a rectangle from the plot's top left corner in LineColor
    bool frame = false;
    // Right and bottom need only exceed 616 and 407, because a GDI rectangle leaves out those
    // edges and has to store at least one more.
    for (const EmfRecordView& r : records)
        if (r.type == emf::EMR_RECTANGLE && EmfI32(d, r.offset + 8) == 39 && EmfI32(d, r.offset + 12) == 26 &&
            EmfI32(d, r.offset + 16) > 616 && EmfI32(d, r.offset + 20) > 407)
            frame = true;
    EXPECT_TRUE(frame);
}

// An export fires OnAfterPaint once; what the handler draws on the chart's
// own canvas lands on the screen, not in the file.
TEST_F(ChartExport, AfterPaintDrawingStaysOnTheScreen) {
    int fired = 0;
    chart_.OnAfterPaint = [&](TFastGraph* g) {
        ++fired;
        g->DrawOnCanvas([](QPainter& p) { p.fillRect(QRect(0, 0, 655, 446), ToQColor(kMagenta)); });
    };
    const QColor magenta = ToQColor(kMagenta);
    const struct {
        const char* file;
        std::function<void(const QString&)> save;
    } exports[] = {
        {"a.bmp", [&](const QString& f) { chart_.SaveToBitmap(f); }},
        {"a.jpg", [&](const QString& f) { chart_.SaveToJpeg(f); }},
        {"a.emf", [&](const QString& f) { chart_.SaveToMetafile(f); }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.file);
        fired = 0;
        e.save(Path(e.file));
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(chart_.Canvas().pixelColor(300, 200), magenta) << "drawn on the screen";
        const QByteArray d = ReadAll(Path(e.file));
        QImage picture;
        // Where Qt cannot decode the file as a picture, the colours of its created brushes and
        // pens are searched instead.
        if (picture.loadFromData(d)) {
            for (QPoint p : {QPoint(300, 200), QPoint(5, 5), QPoint(600, 420)})
                EXPECT_GT(qGreen(picture.pixel(p)), 200) << "no magenta at " << p.x() << "," << p.y();
        } else {
            for (const EmfRecordView& r : EmfRecords(d)) {
                if (r.type == emf::EMR_CREATEBRUSHINDIRECT) {
                    EXPECT_NE(EmfU32(d, r.offset + 16), kMagenta);
                }
                if (r.type == emf::EMR_CREATEPEN) {
                    EXPECT_NE(EmfU32(d, r.offset + 24), kMagenta);
                }
            }
        }
    }
}

TEST_F(ChartExport, ExportsLeaveTheChartsDataAlone) {
    chart_.Comments = QStringList{"kept"};
    // The comparison needs SaveToFile to give the same bytes for the same data, so nothing that
    // changes from call to call may enter the file.
    chart_.SaveToFile(Path("before.dia"));
    chart_.SaveToBitmap(Path("a.bmp"));
    chart_.SaveToJpeg(Path("a.jpg"));
    chart_.SaveToMetafile(Path("a.wmf"));
    chart_.SaveToFile(Path("after.dia"));
    EXPECT_EQ(ReadAll(Path("after.dia")), ReadAll(Path("before.dia")));
}

TEST_F(ChartExport, FailedExportsRaiseAndKeepTheOldFile) {
    const struct {
        const char* name;
        std::function<void(const QString&)> save;
    } exports[] = {
        {"chart.bmp", [&](const QString& f) { chart_.SaveToBitmap(f); }},
        {"chart.jpg", [&](const QString& f) { chart_.SaveToJpeg(f); }},
        {"chart.wmf", [&](const QString& f) { chart_.SaveToMetafile(f); }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        const QString missing = Path(QString("no/folder/") + e.name);
        try {
            e.save(missing);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& err) {
            EXPECT_NE(std::string(err.what()).find(missing.toStdString()), std::string::npos) << err.what();
        }

        // a write that fails part-way (the file size limit) keeps the old file
        const QByteArray old(100, 'o');
        {
            QFile f(Path(e.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        bool failed = false;
        {
            // The limit of 1024 bytes lies between the 100 of the old file and the size of an
            // export, 877782 for the bitmap, so the write can begin but not finish. The inner
            // block ends the limit before the files are compared and the next old file is written.
            const FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.Active());
            try {
                e.save(Path(e.name));
            } catch (const EInOutError&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadAll(Path(e.name)), old);
    }
    EXPECT_EQ(chart_.Series[1].Points.size(), 401u);
}

// Where LibreOffice or Inkscape is installed: a real reader turns the
// metafile into a picture with the frame where the screen rendering has it.
TEST_F(ChartExport, MetafileReadsBackInLibreOfficeOrInkscape) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    const QString inkscape = QStandardPaths::findExecutable("inkscape");
    if (soffice.isEmpty() && inkscape.isEmpty())
        GTEST_SKIP() << "neither LibreOffice nor Inkscape is installed";

    chart_.BackgroundColor = 0x00E0FFFF; // light yellow, to find the chart in the picture
    chart_.SaveToMetafile(Path("chart.emf"));
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    if (!soffice.isEmpty()) {
        // A profile inside the temporary folder keeps this run apart from the user's own settings
        // and from an instance that is already open.
        process.start(soffice, {"-env:UserInstallation=file://" + dir_.path() + "/profile", "--headless",
                                "--convert-to", "png", "--outdir", dir_.path(), Path("chart.emf")});
    } else {
        process.start(inkscape,
                      {Path("chart.emf"), "--export-type=png", "--export-filename=" + Path("chart.png")});
    }
    ASSERT_TRUE(process.waitForFinished(180000));
    QImage png(Path("chart.png"));
    ASSERT_FALSE(png.isNull()) << process.readAllStandardError().toStdString();

    // The chart's background marks where the chart landed in the picture;
    // the plot frame must sit in it where the screen rendering has it.
    const auto dark = [](QRgb c) { return qGray(c) < 100; };
    QRect chart;
    // The background has blue 0xE0 = 224, below the limit of 240, while white around the chart has
    // 255 and stays out. The rectangle grows by each matching pixel and ends up as the chart's
    // extent.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (qRed(png.pixel(x, y)) < 240 || qBlue(png.pixel(x, y)) < 240) chart |= QRect(x, y, 1, 1);
    ASSERT_FALSE(chart.isEmpty());
    // Picture pixels per chart pixel. The converter chooses the resolution, so chart positions are
    // multiplied by these before they are compared.
    const double sx = chart.width() / 655.0;
    const double sy = chart.height() / 446.0;
    EXPECT_NEAR(sx, sy, 0.02);
    // Counts the steps to the first dark pixel and gives -1 if there is none within count. At
    // scale 1 a miss at the left edge yields -1 + 30 = 29 against 39, outside the tolerance of 4,
    // so it still fails the check.
    const auto firstDark = [&](QPoint from, QPoint step, int count) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = from + i * step;
            if (png.valid(p) && dark(png.pixel(p))) return i;
        }
        return -1;
    };
    const auto at = [&](double x, double y) {
        return QPoint(chart.left() + static_cast<int>(std::lround(x * sx)),
                      chart.top() + static_cast<int>(std::lround(y * sy)));
    };
    // rows and columns clear of labels and ticks
    const double tolerance = 2 + 2 * sx;
    // The four scans start outside the frame and move inwards. At scale 1 they should take 9 steps
    // from x = 30 to 39, 14 from 630 to 616, 11 from y = 15 to 26 and 13 from 420 to 407.
    EXPECT_NEAR(firstDark(at(30, 315), QPoint(1, 0), 40) + 30 * sx, 39 * sx, tolerance) << "left edge";
    EXPECT_NEAR(630 * sx - firstDark(at(630, 315), QPoint(-1, 0), 40), 616 * sx, tolerance) << "right edge";
    EXPECT_NEAR(firstDark(at(100, 15), QPoint(0, 1), 40) + 15 * sy, 26 * sy, tolerance) << "top edge";
    EXPECT_NEAR(firstDark(at(100, 420), QPoint(0, -1), 40) * -1.0 + 420 * sy, 407 * sy, tolerance)
        << "bottom edge";
}

} // namespace
