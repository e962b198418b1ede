// The Results page's charts as the user has them: red points in the control
// chart's pixels, a click on a point names its record, a dragged band zooms
// and any other button steps back, pictures saved, the report printed.
#include "chart/axis.h"
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "results/resultschart.h"
#include "results/resultscharts.h"
#include "tests/report/pdfpage.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const std::vector<double> kValues{10, 10.2, 9.9, 12.5, 10.1, 9.8, 10, 7.5, 10.3, 9.7};
const ToleranceBand kBand{10, 2};

// The limits 10 - 2 = 8 and 10 + 2 = 12 themselves count as out here. No sample sits on a limit,
// so the tests do not depend on that choice.
bool Out(double v) {
    return v <= 8 || v >= 12;
}

class ResultsChartsTest : public testing::Test {
  protected:
    // The tests read the canvases, the plot rectangles and the axes directly. Pending show and
    // resize events are therefore processed first and both charts repainted, so that every test
    // starts from a drawn state.
    void SetUp() override {
        // Samples are one minute apart, and the index runs through everything: value i belongs to
        // the id "rec-i" and is drawn at i + 1 on the X axis.
        for (std::size_t i = 0; i < kValues.size(); ++i)
            points.push_back(
                {1772438400000 + static_cast<qint64>(i) * 60000, kValues[i], QString("rec-%1").arg(i)});
        charts.resize(1000, 400);
        charts.show();
        charts.Show(points, kBand, "keff [%]");
        charts.PointClicked = [this](const QString& id) { clicked << id; };
        QApplication::processEvents();
        Control().Repaint();
        Histogram().Repaint();
    }
    TFastGraph& Control() { return charts.ControlChart(); }
    TFastGraph& Histogram() { return charts.Histogram(); }
    // Where sample i (from 0) is drawn, in the control's pixels.
    QPoint Where(std::size_t i) {
        // The map is built from the current axes at each call, so the position stays right after a
        // zoom. A result kept from before a zoom would point to the old place.
        const ValueMap m = ValueMap::FromChart(Control(), Control().YAxis, 1, 1);
        return QPoint(static_cast<int>(m.XToPixel(static_cast<double>(i + 1))),
                      static_cast<int>(m.YToPixel(kValues[i])));
    }
    // Counts exact colour matches in the 7 x 7 square around a point, so 49 at most. The point has
    // to lie at least 3 pixels inside the canvas, because QImage::pixel needs valid coordinates.
    int PixelsOf(TColor color, QPoint around) {
        int n = 0;
        const QRgb c = ToQColor(color).rgb();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                n += Control().Canvas().pixel(around + QPoint(dx, dy)) == c;
        return n;
    }

    // Declared before the charts, which are constructed from it: members are initialised in the
    // order of declaration.
    ScriptedDialogs dialogs;
    ResultsCharts charts{dialogs};
    std::vector<ResultPoint> points;
    QStringList clicked;
};

TEST_F(ResultsChartsTest, PointsOutOfToleranceAreRedOnScreen) {
    for (std::size_t i = 0; i < kValues.size(); ++i) {
        // More than 4 of the 49 pixels must match, so a few stray ones do not count as a marker.
        // Both colours are checked for each sample: a point has to show the right one and must not
        // show the other.
        EXPECT_EQ(PixelsOf(kOutColor, Where(i)) > 4, Out(kValues[i])) << i;
        EXPECT_EQ(PixelsOf(kValueColor, Where(i)) > 4, !Out(kValues[i])) << i;
    }
    // the histogram's bars are there
    const QImage& h = Histogram().Canvas();
    int blue = 0;
    for (int y = 0; y < h.height(); ++y)
        for (int x = 0; x < h.width(); ++x)
            blue += h.pixel(x, y) == ToQColor(kValueColor).rgb();
    EXPECT_GT(blue, 100);
}

TEST_F(ResultsChartsTest, AClickOnAPointNamesItsRecord) {
    // One point inside the tolerance and both outside it. The click lands 2 pixels beside the
    // centre, so a near hit has to count as well.
    for (std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{7}})
        QTest::mouseClick(&Control(), Qt::LeftButton, {}, Where(i) + QPoint(2, -2));
    EXPECT_EQ(clicked, (QStringList{"rec-0", "rec-3", "rec-7"}));
    // far from every point, or on the histogram: nothing
    QTest::mouseClick(&Control(), Qt::LeftButton, {},
                      QPoint(Control().PlotRect.Left + 3, Control().PlotRect.Top + 3));
    // The histogram has no single records to name, so the list must stay at the three ids from
    // before.
    QTest::mouseClick(&Histogram(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicked.size(), 3);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ResultsChartsTest, ABandZoomsInAndAnyOtherButtonStepsBack) {
    // Both charts go through the same steps, each with its own axis and its own zoom steps.
    for (TFastGraph* g : {&Control(), &Histogram()}) {
        const double min = g->XAxis.Min, max = g->XAxis.Max;
        const ValueMap m = ValueMap::FromChart(*g, g->YAxis, 1, 1);
        const int from = g->PlotRect.Left + 100, to = g->PlotRect.Left + 250, y = g->PlotRect.Top + 40;
        // The expected limits are worked out before the mouse is pressed, as the zoom changes the
        // axis on which this map is based.
        const double expectFrom = m.PixelToX(from), expectTo = m.PixelToX(to);
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(g, QPoint(from + 80, y));
        QTest::mouseMove(g, QPoint(to, y));
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(to, y));
        EXPECT_DOUBLE_EQ(g->XAxis.Min, expectFrom);
        EXPECT_DOUBLE_EQ(g->XAxis.Max, expectTo);
        // The map is made again because the axis has changed. The inner y is a value on the Y axis
        // and hides the pixel row y used for the mouse.
        if (g == &Control()) { // the mean and the tolerance limits still cross the plot
            const ValueMap zoomed = ValueMap::FromChart(*g, g->YAxis, 1, 1);
            for (double y : {10.0, 8.0, 12.0}) {
                int coloured = 0;
                // Keeps 5 pixels away from the frame at both ends, so that its own lines are not
                // counted. Any pixel that is not white counts, and 80 percent of the width is
                // enough.
                for (int x = g->PlotRect.Left + 5; x < g->PlotRect.Right - 5; ++x)
                    coloured +=
                        g->Canvas().pixel(x, static_cast<int>(zoomed.YToPixel(y))) != qRgb(255, 255, 255);
                EXPECT_GT(coloured, (g->PlotRect.Right - g->PlotRect.Left) * 8 / 10) << y;
            }
        }
        // a second band zooms further; the right button goes back step by step
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(from, y));
        // No move comes between press and release this time: the release position alone must
        // define the band. It starts 100 pixels inside the plot, so the new minimum has to lie
        // above the first one.
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(from + 50, y));
        EXPECT_GT(g->XAxis.Min, expectFrom);
        QTest::mouseClick(g, Qt::RightButton, {}, QPoint(from, y));
        EXPECT_DOUBLE_EQ(g->XAxis.Min, expectFrom);
        EXPECT_DOUBLE_EQ(g->XAxis.Max, expectTo);
        // The first of these two clicks restores the full range. The second finds no step left and
        // must change nothing.
        QTest::mouseClick(g, Qt::RightButton, {}, QPoint(from, y));
        QTest::mouseClick(g, Qt::RightButton, {}, QPoint(from, y));
        EXPECT_EQ(g->XAxis.Min, min);
        EXPECT_EQ(g->XAxis.Max, max);
    }
    // a band too narrow to zoom is a click
    const double min = Control().XAxis.Min;
    QTest::mousePress(&Control(), Qt::LeftButton, {}, Where(3));
    // Only 3 pixels wide: the axis stays as it is and the point under the mouse is reported
    // instead.
    QTest::mouseRelease(&Control(), Qt::LeftButton, {}, Where(3) + QPoint(3, 0));
    EXPECT_EQ(Control().XAxis.Min, min);
    EXPECT_EQ(clicked, QStringList{"rec-3"});
    // after zooming in, a click still finds the point where it is drawn now
    QTest::mousePress(&Control(), Qt::LeftButton, {}, Where(2) - QPoint(10, 0));
    // The band reaches from 10 pixels left of sample 2 to 10 pixels right of sample 5, so sample 4
    // stays in view. Where(5) is computed before the release, while the old axis still applies.
    QTest::mouseRelease(&Control(), Qt::LeftButton, {}, Where(5) + QPoint(10, 0));
    ASSERT_GT(Control().XAxis.Min, min);
    QTest::mouseClick(&Control(), Qt::LeftButton, {}, Where(4));
    // Only the two clicks are listed; the drag that zoomed has added no id.
    EXPECT_EQ(clicked, (QStringList{"rec-3", "rec-4"}));
}

TEST_F(ResultsChartsTest, PicturesAreSavedAsTheOtherChartsSaveThem) {
    QTemporaryDir dir;
    struct Case {
        int Type;
        const char* Name;
        QByteArray Magic;
    };
    // The WMF bytes need the explicit length 4, since a plain C string would end at the first NUL.
    for (const Case& c : {Case{2, "control.bmp", "BM"}, Case{3, "control.jpg", "\xff\xd8"},
                          Case{1, "control.wmf", QByteArray("\x01\x00\x00\x00", 4)}}) {
        // The answer is queued before the call, because the file dialog is answered from this list
        // while the picture is being saved.
        dialogs.FileAnswers.push_back(FileAnswer{dir.filePath(c.Name), c.Type});
        charts.SaveControlChartPicture();
        QFile f(dir.filePath(c.Name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.Name;
        EXPECT_TRUE(f.readAll().startsWith(c.Magic)) << c.Name;
    }
    // an existing file stays when the question is cancelled
    const QString bmp = dir.filePath("control.bmp");
    const qint64 size = QFileInfo(bmp).size();
    dialogs.FileAnswers.push_back(FileAnswer{dir.filePath("control.bmp"), 2});
    dialogs.MessageAnswers.push_back(ModalResult::mrCancel);
    charts.SaveHistogramPicture();
    EXPECT_EQ(QFileInfo(bmp).size(), size);
    // Exactly one message: the three saves before went to new names and asked nothing.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Text, "Overwrite Existing File?");
}

TEST_F(ResultsChartsTest, TheReportPrintsWhatIsShown) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("stats.pdf");
    // Takes the place of the user's choice of printer and sends the output to a PDF file, whose
    // text can be read back.
    dialogs.OnPrintSetup = [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    // Used up in order: the first report is cancelled and must leave no file, the second is
    // printed.
    dialogs.PrintSetupAnswers = {false, true};
    charts.PrintReport({"Material: PZT-5H"});
    EXPECT_FALSE(QFile::exists(pdf)); // cancelled
    charts.PrintReport({"Material: PZT-5H"});
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    for (const char* word : {"PZT-5H", "keff", "20.00"}) // 2 of 10 out of tolerance
        EXPECT_TRUE(t.Contains(word)) << word;
}

} // namespace
