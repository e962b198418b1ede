// The Results page's statistics report: its statistics rows, and the page
// printed to a PDF file with the filters, the figures and both charts.
#include "report/reportprint.h"
#include "tests/report/pdfpage.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// Checks the statistics report in two steps: first the rows of text made from computed figures,
// then a whole page printed to a PDF and read back. Points turns bare values into results one
// minute apart, labelled with their index, and Values takes the numbers out again, so the printed
// figures and the charts rest on the same data. The page test runs with and without a tolerance
// band and uses RedPixels to see whether values out of tolerance are marked.
std::vector<ResultPoint> Points(const std::vector<double>& values) {
    std::vector<ResultPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back({1772438400000 + static_cast<qint64>(i) * 60000, values[i], QString::number(i)});
    return points;
}

std::vector<double> Values(const std::vector<ResultPoint>& points) {
    std::vector<double> v;
    for (const ResultPoint& p : points)
        v.push_back(p.Value);
    return v;
}

TEST(ResultsReport, StatisticsRowsWithAPointWhateverTheLocale) {
    // mean 11, sample sd sqrt(2.5) = 1.58114; limits 9.5 and 12.5: Cp = Cpk = 3 / (6 sd) = 0.316;
    // 9 and 13 are out: 40 %
    struct Case {
        const char* Name;
        std::vector<double> Values;
        std::optional<ToleranceBand> Band;
        Rows Expected;
    };
    // The cases separate two kinds of gap: without a band only the tolerance, Cp, Cpk and the
    // share out of tolerance are "---", while without values the band is still shown and every
    // figure except n is "---". For 0.25 and 0.5 the sample deviation is sqrt(2 * 0.125 * 0.125 /
    // 1) = 0.176777.
    const std::vector<Case> cases{
        {"with a band",
         {10, 12, 11, 13, 9},
         ToleranceBand{11, 1.5},
         {{"n", "5"},
          {"mean", "11"},
          {"standard deviation", "1.58114"},
          {"min", "9"},
          {"max", "13"},
          {"tolerance", "11 \u00b1 1.5"},
          {"Cp", "0.316"},
          {"Cpk", "0.316"},
          {"out of tolerance", "40.00 %"}}},
        {"without a band",
         {0.25, 0.5},
         std::nullopt,
         {{"n", "2"},
          {"mean", "0.375"},
          {"standard deviation", "0.176777"},
          {"min", "0.25"},
          {"max", "0.5"},
          {"tolerance", "---"},
          {"Cp", "---"},
          {"Cpk", "---"},
          {"out of tolerance", "---"}}},
        {"none",
         {},
         ToleranceBand{1, 0.1},
         {{"n", "0"},
          {"mean", "---"},
          {"standard deviation", "---"},
          {"min", "---"},
          {"max", "---"},
          {"tolerance", "1 \u00b1 0.1"},
          {"Cp", "---"},
          {"Cpk", "---"},
          {"out of tolerance", "---"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Compares labels, values and their order in one go.
        EXPECT_EQ(StatisticsRows(ComputeStats(c.Values, c.Band), c.Band), c.Expected);
    }
}

// Counts clearly red pixels, each comparison adding 1 or 0; the limits on green and blue leave out
// white and grey. An empty picture counts 0.
int RedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

struct PrintCase {
    const char* Name;
    std::optional<ToleranceBand> Band;
    bool Red; // values out of tolerance are drawn in red
};

TEST(ResultsReport, PrintedPageHoldsFiltersFiguresAndBothCharts) {
    for (const PrintCase& c :
         {PrintCase{"band", ToleranceBand{11, 1.5}, true}, PrintCase{"no band", {}, false}}) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ResultsReportData data;
        data.Quantity = "keff [%]";
        data.Filters = QStringList{"Sample type: PZT-A", "Operator: Smith"};
        // The mean is 77 / 7 = 11 and the squared deviations add up to 10.5, so the sample
        // deviation is sqrt(10.5 / 6) = 1.32288, the figure looked for below. Only 13 and 9 lie
        // outside 9.5 to 12.5.
        data.Points = Points({10, 12, 11, 13, 9, 10.5, 11.5});
        data.Band = c.Band;
        // The rows go in as finished text, so the band has to be given here as well as in
        // data.Band.
        data.Statistics = StatisticsRows(ComputeStats(Values(data.Points), c.Band), c.Band);
        data.Printed = "2026-12-16 / 14:00:00";
        const QString pdf = dir.filePath("stats.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        PrintResultsReport(printer, data);

        const PdfText t = ReadPdfText(pdf);
        ASSERT_EQ(t.Pages, 1);
        for (const char* word : {"Statistics", "keff", "PZT-A", "Smith", "Cpk", "mean", "1.32288", "7",
                                 "Control", "Histogram", "2026-12-16"})
            EXPECT_TRUE(t.Contains(word)) << word;
        // the statistics' values stand right of their labels on the same line
        std::optional<PdfWord> mean;
        for (const PdfWord& w : t.Words())
            if (w.Text == "mean") mean = w;
        ASSERT_TRUE(mean);
        EXPECT_TRUE(t.Line(mean->Top).contains("11")) << t.Line(mean->Top).join(' ').toStdString();
        // 2 / 7 is 28.57 %; without a band that row shows "---", so the number must be absent.
        EXPECT_EQ(t.Contains("28.57"), c.Band.has_value()); // 2 of 7 out
        // More than ten pixels are asked for, so a few stray ones do not count as a marked value.
        EXPECT_EQ(RedPixels(RenderPdfPage(pdf, 100)) > 10, c.Red);
    }
}

} // namespace
