// "Print..." on the real window into a PDF file, read back with poppler: every
// label and value at its place in both orientations, the quality-control
// block, the geometry's name, the chart in its rectangle, and the chart's X
// axis title as it was before.
#include "tests/instrument/measuringform.h"
#include "tests/report/pdfpage.h"
#include "tests/support/filesizelimit.h"

#include <QFile>
#include <QPrinter>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Fills the measuring window with known values, triggers its print action into a PDF, and checks
// what poppler reads back. PrintForm sets the fields and answers the print setup dialog, and Print
// hands back the file's path for the text and picture checks. ExpectAllTexts looks words up by
// place, with PageX and PageY turning the report's tenths of a millimetre into page millimetres,
// while ChartBox finds the chart by its background colour. The values set in PrintForm and those
// in ExpectAllTexts belong together and must be changed together. The last tests cover a cancelled
// dialog, a printer that cannot start and a write that fails midway.
constexpr double kMarginMM = 10;

struct PrintForm : MeasuringForm {
    PrintForm() {
        ui->Edit3->setText("PZT-5A");
        ui->Edit4->setText("S17");
        ui->Edit6->setText(""); // empty: ": " only
        ui->Edit8->setText("Smith");
        // The page is expected to say "Circular Plate / Rod" for this entry, so the window's own
        // wording is not what ExpectAllTexts looks for.
        ui->ComboBox3->setCurrentIndex(1); // "Circular Disc / Rod"
        ui->Edit9->setText("1.250");
        ui->Edit11->setText("78.540");
        ui->Edit12->setText("8");
        ui->Edit14->setText("0.5");
        ui->Edit15->setText("0");
        ui->Edit7->setText("1.000");
        ui->Label24->setText("1.234");
        ui->Label25->setText("150.0");
        ui->Label27->setText("1394");
        ui->Label28->setText("100.123");
        ui->Label29->setText("120.456");
        ui->Label31->setText("80");
        ui->Label30->setText("55.1");
        ui->Label26->setText("48.7");
        // With all three verdicts at "---" the portrait page must not contain the word "Quality";
        // a test that wants the block overwrites one of them.
        ui->Label39->setText("---");
        ui->Label40->setText("---");
        ui->Label35->setText("---");
        // a chart background of a colour found nowhere else on the page
        graph->BackgroundColor = 0xC8F0FF; // RGB 255, 240, 200
        // Starts at 1 because the first curve divides by i; it falls from 1000 to 20 while the
        // second rises from -89 to -40.
        for (int i = 1; i <= 50; ++i) {
            graph->AddPoint(1, 100.0 * i, 1000.0 / i);
            graph->AddPoint(2, 100.0 * i, -90.0 + i);
        }
    }

    // "Print..." to a PDF on A4 with 10 mm margins; false when nothing was written.
    QString Print(QPageLayout::Orientation orientation, bool accept = true) {
        // The name depends on the orientation alone, so a second print in the same orientation
        // aims at the same file. AFailedPdfKeepsTheOldFile relies on that.
        const QString pdf =
            appDir.file(orientation == QPageLayout::Landscape ? "landscape.pdf" : "portrait.pdf");
        // Captured by copy, because the callback stays in dialogs after this function has
        // returned.
        dialogs.OnPrintSetup = [pdf, orientation](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(QPageSize::A4));
            p.setPageOrientation(orientation);
            p.setPageMargins(QMarginsF(kMarginMM, kMarginMM, kMarginMM, kMarginMM), QPageLayout::Millimeter);
        };
        // The answer and the callback must both be in place before the action is triggered, since
        // the dialog is answered from them.
        dialogs.PrintSetupAnswers.push_back(accept);
        ui->Drucken1->trigger();
        // The path comes back for a cancelled print too, so callers test for the file itself.
        return pdf;
    }
};

// Page millimetres of a point in tenths of a millimetre, y upwards, from the
// printable area's top-left corner.
double PageX(int x) {
    return kMarginMM + x / 10.0;
}
// The sign is turned because the report counts y upwards and the PDF downwards: y = -1800 gives 10
// + 180 = 190 mm from the top of the page.
double PageY(int y) {
    return kMarginMM - y / 10.0;
}

// Starting points, in tenths of a millimetre, of the blocks that move with the orientation: x0 for
// the heading lines, xs and ys for the sample block, xr and yr for the results. The heading lines
// need no y of their own, as they stand at the same heights in both orientations.
struct Origins {
    int x0, xs, ys, xr, yr;
};

// Every label and value of the page for the fields of PrintForm.
void ExpectAllTexts(const PdfText& t, const Origins& o) {
    const struct {
        int x, y;
        const char* text;
    } texts[] = {
        {o.x0, -100, "Low Field Impedance Analysis"},
        {o.x0, -200, "Material"},
        {o.x0 + 450, -200, ": PZT-5A"},
        {o.x0, -250, "Sample Description"},
        {o.x0 + 450, -250, ": S17"},
        {o.x0, -300, "Notes"},
        {o.x0 + 450, -300, ":"},
        {o.x0, -350, "Measured by"},
        {o.x0 + 450, -350, ": Smith"},
        {o.x0, -400, "Date / Time"},
        {o.x0 + 450, -400, ":"},
        {o.xs, o.ys, "Sample"},
        {o.xs, o.ys - 50, "Circular Plate / Rod"},
        {o.xs, o.ys - 100, "Electrode-Distance [mm]"},
        {o.xs + 500, o.ys - 100, ": 1.250"},
        {o.xs, o.ys - 150, "Electrode-Area [mm²]"},
        {o.xs + 500, o.ys - 150, ": 78.540"},
        {o.xs, o.ys - 250, "Measurement Conditions"},
        {o.xs, o.ys - 300, "Averaging"},
        {o.xs + 500, o.ys - 300, ": 8"},
        {o.xs, o.ys - 350, "Voltage [V]"},
        {o.xs + 500, o.ys - 350, ": 0.5"},
        {o.xs, o.ys - 400, "Bias-Voltage [V]"},
        {o.xs + 500, o.ys - 400, ": 0"},
        {o.xr, o.yr, "Capacitance Measurement"},
        {o.xr, o.yr - 50, "Frequency [kHz]"},
        {o.xr + 400, o.yr - 50, ": 1.000"},
        {o.xr, o.yr - 100, "Capacitance [nF]"},
        {o.xr + 400, o.yr - 100, ": 1.234"},
        {o.xr, o.yr - 150, "tand [1e-4]"},
        {o.xr + 400, o.yr - 150, ": 150.0"},
        {o.xr, o.yr - 200, "eps(rel)"},
        {o.xr + 400, o.yr - 200, ": 1394"},
        {o.xr, o.yr - 300, "Coupling Factor"},
        {o.xr, o.yr - 350, "f(min)[kHz]"},
        {o.xr + 400, o.yr - 350, ": 100.123"},
        {o.xr, o.yr - 400, "f(max)[kHz]"},
        {o.xr + 400, o.yr - 400, ": 120.456"},
        {o.xr, o.yr - 450, "Q(mech)"},
        {o.xr + 400, o.yr - 450, ": 80"},
        {o.xr, o.yr - 500, "keff [%]"},
        {o.xr + 400, o.yr - 500, ": 55.1"},
        {o.xr, o.yr - 550, "kt [%]"},
        {o.xr + 400, o.yr - 550, ": 48.7"},
    };
    // Find compares only the words it is given, so a lone ":" would also match a line with a value
    // after it; the empty Notes line is therefore read whole after the loop. Rows within a block
    // are at least 5 mm apart, far more than the 0.5 mm tolerance, so a neighbouring row cannot
    // match by mistake.
    for (const auto& e : texts) {
        SCOPED_TRACE(e.text);
        EXPECT_TRUE(t.Find(QString::fromUtf8(e.text), PageX(e.x), PageY(e.y)))
            << "expected at " << PageX(e.x) << ", " << PageY(e.y) << " mm; the line there reads \""
            << t.Line(PageY(e.y), 1.0).join(' ').toStdString() << "\"";
    }
    // an empty field prints its label and ": " only
    EXPECT_EQ(t.Line(PageY(-300)), QStringList({"Notes", ":"}));
}

// The box of the chart's background colour, in page millimetres.
QRectF ChartBox(const QString& pdf) {
    constexpr int dpi = 100;
    // If no picture could be made, the image is empty, the loops do not run and an empty rectangle
    // is returned, which ExpectRect then rejects.
    const QImage page = RenderPdfPage(pdf, dpi);
    // The edges start inside out, so the first matching pixel sets all four.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The graph's colour value keeps blue in its high byte: C8 is blue 200, F0 green 240,
            // FF red 255. Each channel may be off by 4.
            if (std::abs(c.red() - 255) <= 4 && std::abs(c.green() - 240) <= 4 &&
                std::abs(c.blue() - 200) <= 4) {
                left = std::min(left, x);
                top = std::min(top, y);
                // One past the pixel, so that a box one pixel wide measures one pixel and not
                // zero.
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    // One pixel is 0.254 mm here, less than half of ExpectRect's tolerance.
    const double mm = 25.4 / dpi;
    return right < 0 ? QRectF() : QRectF(QPointF(left * mm, top * mm), QPointF(right * mm, bottom * mm));
}

void ExpectRect(const QRectF& r, double left, double top, double width, double height) {
    constexpr double tolerance = 0.6; // printer pixels, the pen and the picture's pixels
    EXPECT_NEAR(r.left(), left, tolerance);
    EXPECT_NEAR(r.top(), top, tolerance);
    EXPECT_NEAR(r.width(), width, tolerance);
    EXPECT_NEAR(r.height(), height, tolerance);
}

TEST(PrintReport, PortraitPage) {
    PrintForm f;
    // Differs from the title expected on paper, so the test can tell the printed title from the
    // one the window must keep.
    f.graph->XAxis.Title = "f [kHz]";
    const QString pdf = f.Print(QPageLayout::Portrait);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(f.dialogs.PrintSetupRequests, 1);
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    EXPECT_NEAR(t.WidthMM, 210, 0.5);
    EXPECT_NEAR(t.HeightMM, 297, 0.5);
    ExpectAllTexts(t, {180, 200, -1800, 1120, -1800});
    EXPECT_FALSE(t.Contains("Quality"));

    // printable 190 x 277 mm: the chart 20/210 and 55/297 of it from the corner
    const double W = 190, H = 277;
    // In numbers: left 28.10, top 61.30, width 168.29 and height 110.99 mm.
    ExpectRect(ChartBox(pdf), kMarginMM + W * 20 / 210, kMarginMM + H * 55 / 297, W * 186 / 210,
               H * 119 / 297);
    // the chart was printed with the English title; the window keeps its own
    const double chartTop = kMarginMM + H * 55 / 297, chartBottom = chartTop + H * 119 / 297;
    // The results block also has a "Frequency" label, at 195 mm, so only a word between the
    // chart's top and bottom edges counts.
    bool englishTitle = false;
    for (const PdfWord& w : t.Words())
        englishTitle |= w.Text == "Frequency" && w.Top > chartTop && w.Bottom < chartBottom;
    EXPECT_TRUE(englishTitle);
    EXPECT_EQ(f.graph->XAxis.Title, "f [kHz]");
    // A cancelled print leaves this index at 0, so 1 is a lasting effect of a print that went
    // through.
    EXPECT_EQ(f.ui->ComboBox5->currentIndex(), 1);
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
}

TEST(PrintReport, LandscapePage) {
    PrintForm f;
    const QString pdf = f.Print(QPageLayout::Landscape);
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    EXPECT_NEAR(t.WidthMM, 297, 0.5);
    EXPECT_NEAR(t.HeightMM, 210, 0.5);
    // In landscape both blocks share the column at 1860, 196 mm from the page's left edge, and
    // stand one above the other.
    ExpectAllTexts(t, {100, 1860, -550, 1860, -1050});
    const double W = 277, H = 190;
    ExpectRect(ChartBox(pdf), kMarginMM + W * 13 / 297, kMarginMM + H * 55 / 210, W * 170 / 297,
               H * 130 / 210);
    EXPECT_EQ(f.graph->XAxis.Title, "Frequency [kHz]");
}

TEST(PrintReport, QualityControlBlockWhenAVerdictIsSet) {
    PrintForm f;
    // One verdict is enough for the whole block; the two others are still printed, as "---".
    f.ui->Label40->setText("DEFECT");
    const PdfText t = ReadPdfText(f.Print(QPageLayout::Portrait));
    const int xr = 1120, yr = -1800;
    const struct {
        int x, y;
        const char* text;
    } texts[] = {
        {xr, yr - 650, "Quality Control"}, {xr, yr - 700, "Capacitance [nF]"}, {xr + 400, yr - 700, ": ---"},
        {xr, yr - 750, "tand [1e-4]"},     {xr + 400, yr - 750, ": DEFECT"},   {xr, yr - 800, "keff [%]"},
        {xr + 400, yr - 800, ": ---"},
    };
    for (const auto& e : texts)
        EXPECT_TRUE(t.Find(e.text, PageX(e.x), PageY(e.y))) << e.text;
}

TEST(PrintReport, CancelPrintsNothingAndChangesNothing) {
    PrintForm f;
    f.graph->XAxis.Title = "f [kHz]";
    const QString pdf = f.Print(QPageLayout::Portrait, false);
    // Shows that the dialog was really asked, so the missing file comes from the refusal and not
    // from an action that did nothing.
    EXPECT_EQ(f.dialogs.PrintSetupRequests, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(f.graph->XAxis.Title, "f [kHz]");
    EXPECT_EQ(f.ui->ComboBox5->currentIndex(), 0);
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
}

TEST(PrintReport, PrinterThatCannotStartIsShownAndTheTitleStays) {
    PrintForm f;
    f.graph->XAxis.Title = "f [kHz]";
    f.dialogs.OnPrintSetup = [](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName("/nonexistent-folder/report.pdf");
    };
    // The setup is accepted, so the error must come from starting the printer.
    f.dialogs.PrintSetupAnswers.push_back(true);
    f.ui->Drucken1->trigger();
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(f.graph->XAxis.Title, "f [kHz]");
}

// A PDF that cannot be written in full (here: past the file size limit) is
// an error with the system's reason; the old file stays as it was.
TEST(PrintReport, AFailedPdfKeepsTheOldFile) {
    PrintForm f;
    const QString pdf = f.Print(QPageLayout::Portrait);
    QFile in(pdf);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray old = in.readAll();
    in.close();
    // The first report has to be larger than the limit set below, or a second one of similar size
    // might fit under it and not fail.
    ASSERT_GT(old.size(), 4096);
    // Makes the second report differ from the first, so equal bytes at the end mean the old file
    // was kept.
    f.ui->Edit6->setText("a second report");
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        f.Print(QPageLayout::Portrait);
    }
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    // The system's reason comes first, then the path of the file the user chose.
    EXPECT_TRUE(
        f.dialogs.Messages[0].Text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)) + ": " + pdf))
        << f.dialogs.Messages[0].Text.toStdString();
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), old);
}

} // namespace
