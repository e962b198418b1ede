// The Results page's charts in the real window on a seeded database: the
// control chart shows the chosen type's keff with the values out of its
// tolerance in red, a click on such a point selects its record's row, and
// "Print..." prints the page's filters and statistics with both charts.
#include "chart/axis.h"
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "results/resultschart.h"
#include "results/resultsdb.h"
#include "results/resultspage.h"
#include "results/resultstablemodel.h"
#include "tests/quality/qualityform.h"
#include "tests/report/pdfpage.h"

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// keff of type PZT-A (50 ± 2) in time order; 53.1 and 47.5 are out
const std::vector<double> kKeff{49.5, 50.2, 50.8, 53.1, 49.9, 50.1, 47.5, 50.4, 49.7, 50.0};

// Seeds ten hourly keff records of PZT-A and one of PZT-B, then opens the Results page on PZT-A
// and keff. The point with index i, kKeff[i] and ids[i] belong to the same record, which the tests
// rely on.
class ResultsChartsWindow : public QualityForm {
  protected:
    void SetUp() override {
        const QString db = appDir.file("results.sqlite");
        // The variable has to be set before the page is shown, because the page takes its database
        // from it.
        qputenv("QUARVEX_RESULTS_DB", ("sqlite:" + db).toUtf8());
        {
            ResultsDb seed(ParseResultsUrl("sqlite:" + db));
            const qint64 start = QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
            for (std::size_t i = 0; i < kKeff.size(); ++i) {
                ResultRecord r;
                r.Id = NewRecordId();
                // One hour apart, so time order equals index order: i = 3 (53.1) lies at 11:00
                // UTC.
                r.TimeMs = start + static_cast<qint64>(i) * 3600000;
                r.Type = "PZT-A";
                r.Sample = QString("disc %1").arg(i);
                r.KEffPercent = kKeff[i];
                ASSERT_TRUE(seed.Insert(r));
                ids.push_back(r.Id);
            }
            // another type's record that the filter leaves out
            ResultRecord other;
            other.Id = NewRecordId();
            other.TimeMs = start;
            other.Type = "PZT-B";
            other.KEffPercent = 20;
            ASSERT_TRUE(seed.Insert(other));
        }
        // Gives PZT-A the keff tolerance 50 ± 2, from which the page judges the points.
        Start(std::vector<SampleType>{{"PZT-A", "1", "0.1", "100", "20", "50", "2", ""}});
        ui->PageControl1->setCurrentWidget(form->findChild<QWidget*>("TabSheetResults"));
        // The type list is filled from the database, so Choose finds "PZT-A" only after this wait.
        Page().WaitIdle();
        Choose("ComboResultsType", "PZT-A");
        Choose("ComboResultsQuantity", "keff [%]");
        chart = form->findChild<TFastGraph*>("ResultsControlChart");
        ASSERT_TRUE(chart);
        // Draws the chart now, as RedAround reads pixels from its canvas.
        chart->Repaint();
    }
    void TearDown() override { qunsetenv("QUARVEX_RESULTS_DB"); }

    ResultsPage& Page() { return form->resultsPage(); }
    void Choose(const char* box, const QString& text) {
        auto* combo = form->findChild<QComboBox*>(box);
        ASSERT_TRUE(combo) << box;
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        Page().WaitIdle();
    }
    // Maps a record's index to its pixel. Points are numbered from 1 along x, so i = 3 gives the
    // place of (4, 53.1).
    QPoint Where(std::size_t i) const {
        const ValueMap m = ValueMap::FromChart(*chart, chart->YAxis, 1, 1);
        return QPoint(static_cast<int>(m.XToPixel(static_cast<double>(i + 1))),
                      static_cast<int>(m.YToPixel(kKeff[i])));
    }
    // Counts the pixels of the out colour in the 7 by 7 square around p, which also absorbs the
    // rounding down to whole pixels in Where.
    int RedAround(QPoint p) const {
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                n += chart->Canvas().pixel(p + QPoint(dx, dy)) == ToQColor(kOutColor).rgb();
        return n;
    }
    // The id of the current row, or an empty string if no row is current.
    QString CurrentId() const {
        auto* table = form->findChild<QTableView*>("TableResults");
        return table->currentIndex().data(ResultsTableModel::kIdRole).toString();
    }

    std::vector<QString> ids;
    TFastGraph* chart = nullptr;
};

TEST_F(ResultsChartsWindow, ControlChartShowsTheTypesValuesWithRedOutOfTolerance) {
    // A PZT-B value slipping through the filter would make this 11.
    ASSERT_EQ(chart->Series[kControlValueSeries].Points.size(), kKeff.size());
    EXPECT_EQ(chart->Title, "Control chart: keff [%]");
    for (std::size_t i = 0; i < kKeff.size(); ++i) {
        // The limits are 50 - 2 = 48 and 50 + 2 = 52. No seeded value lies on either, so only 53.1
        // and 47.5 count as out.
        const bool out = kKeff[i] <= 48 || kKeff[i] >= 52;
        // Checked both ways: a point within tolerance may have at most 4 such pixels of the 49
        // around it.
        EXPECT_EQ(RedAround(Where(i)) > 4, out) << i;
    }
}

TEST_F(ResultsChartsWindow, AClickOnAPointSelectsItsRow) {
    // Two points out of tolerance, then one within it. Each has another row, so a click without
    // effect would leave the previous id and fail.
    for (std::size_t i : {std::size_t{3}, std::size_t{6}, std::size_t{0}}) {
        QTest::mouseClick(chart, Qt::LeftButton, {}, Where(i));
        Page().WaitIdle();
        EXPECT_EQ(CurrentId(), ids[i]) << i;
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ResultsChartsWindow, PrintShowsThePagesFiltersAndStatistics) {
    const QString pdf = appDir.file("stats.pdf");
    // Sends the print job to a PDF file. The hook and the answer below must both be in place
    // before the click.
    dialogs.OnPrintSetup = [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    dialogs.PrintSetupAnswers.push_back(true);
    auto* print = form->findChild<QPushButton*>("ButtonResultsPrint");
    ASSERT_TRUE(print && print->isEnabled());
    print->click();
    // The text after << is evaluated only on failure, when Messages has a first entry.
    ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages[0].Text.toStdString();
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    // the filter, and the mean and Cpk as the page's table shows them
    auto* stats = form->findChild<QTableWidget*>("TableResultsStats");
    QString mean, cpk;
    for (int i = 0; i < stats->rowCount(); ++i) {
        // Rows are found by their label, so their order does not matter here.
        const QString label = stats->verticalHeaderItem(i)->text();
        if (label == "mean") mean = stats->item(i, 0)->text();
        if (label == "Cpk") cpk = stats->item(i, 0)->text();
    }
    ASSERT_FALSE(mean.isEmpty());
    // The page shows "---" for a Cpk without a tolerance, which would prove nothing in the PDF.
    ASSERT_NE(cpk, "---");
    for (const QString& word : {QString("PZT-A"), QString("type:"), mean, cpk})
        EXPECT_TRUE(t.Contains(word)) << word.toStdString();
    // the type's band on the line of its own
    bool band = false;
    for (const PdfWord& w : t.Words())
        if (w.Text == "tolerance") {
            // The line is compared word by word, so "50" does not match a figure such as 50.1.
            const QStringList line = t.Line(w.Top);
            band = band || (line.contains("50") && line.contains("\u00b1") && line.contains("2"));
        }
    EXPECT_TRUE(band);
}

} // namespace
