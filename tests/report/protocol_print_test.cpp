// The protocol printed: each memo line after a tab, in "Courier New" 8 pt,
// over as many pages as it takes.
#include "report/reportprint.h"
#include "tests/report/pdfpage.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double kMarginMM = 10;
constexpr double kCourierAdvanceMM = 0.6 * 8 * 25.4 / 72; // one character of 8 pt Courier
constexpr double kTabMM = 8 * kCourierAdvanceMM;

std::string Describe(const PdfText& t) {
    std::string d;
    for (const PdfWord& w : t.Words())
        d += w.Text.toStdString() + " @ " + std::to_string(w.Left) + ", " + std::to_string(w.Top) + "\n";
    return d;
}

QString PrintToPdf(const QTemporaryDir& dir, const QStringList& lines) {
    const QString pdf = dir.filePath("protocol.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMarginMM, kMarginMM, kMarginMM, kMarginMM), QPageLayout::Millimeter);
    PrintTextLines(printer, lines);
    return pdf;
}

TEST(ProtocolPrint, EachLineAfterATabInCourierEightPoints) {
    QTemporaryDir dir;
    const PdfText t = ReadPdfText(PrintToPdf(dir, {"Material : PZT", "s1\t1.000\t2.000", "", "last"}));
    ASSERT_EQ(t.Pages, 1);
    const auto material = t.Find("Material : PZT", kMarginMM + kTabMM, kMarginMM, 0.6);
    ASSERT_TRUE(material) << Describe(t);
    // eight characters of a fixed-pitch 8 pt font
    EXPECT_NEAR(material->Right - material->Left, 8 * kCourierAdvanceMM, 0.3);
    const auto s1 = t.Find("s1", kMarginMM + kTabMM, material->Top + 3.2, 0.6);
    ASSERT_TRUE(s1);
    // the tabs inside a line go on to the next stops
    EXPECT_TRUE(t.Find("1.000", kMarginMM + 2 * kTabMM, s1->Top, 0.6));
    EXPECT_TRUE(t.Find("2.000", kMarginMM + 3 * kTabMM, s1->Top, 0.6));
    // the empty line keeps its place
    const auto last = t.Find("last", kMarginMM + kTabMM, s1->Top + 2 * (s1->Top - material->Top), 0.6);
    EXPECT_TRUE(last);
}

TEST(ProtocolPrint, LongProtocolGoesOnOnNewPages) {
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines << QStringLiteral("line%1").arg(i);
    const PdfText t = ReadPdfText(PrintToPdf(dir, lines));
    ASSERT_GE(t.Pages, 3);
    QStringList printed;
    for (int page = 0; page < t.Pages; ++page) {
        const auto& words = t.Words(page);
        ASSERT_FALSE(words.empty());
        EXPECT_NEAR(words.front().Top, kMarginMM, 0.6) << page; // each page starts at its top
        for (const PdfWord& w : words) {
            EXPECT_LE(w.Bottom, t.HeightMM - kMarginMM + 0.1) << w.Text.toStdString();
            printed << w.Text;
        }
    }
    EXPECT_EQ(printed, lines);
}

TEST(ProtocolPrint, PrinterThatCannotStartIsAnError) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent-folder/protocol.pdf");
    EXPECT_THROW(PrintTextLines(printer, {"a"}), std::runtime_error);
}

} // namespace
