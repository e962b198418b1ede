// quarvex-cli report: the report of a data table or diagram as a PDF file,
// with what the file carries and what the options give.
#include "app/textfile.h"
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "records/datatable.h"
#include "tests/report/pdfpage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct Cli {
    int Run(const QStringList& args) {
        QTextStream o(&out), e(&err);
        return RunCli(args, o, e);
    }
    QString out, err;
};

QString WriteTable(const QTemporaryDir& dir) {
    DataTableHeader h;
    h.Date = "2026-12-01";
    h.Time = "10:11:12";
    h.Operator = "Smith";
    h.Material = "PZT-5A";
    h.SampleName = "S17";
    h.Geometry = "Circular Disc / Rod";
    h.DistanceMM = "1.250";
    h.AreaMM2 = "78.540";
    h.SpotKHz = "1.000";
    h.Capacity = "1.234";
    h.LossTangent = "150.0";
    h.Permittivity = "1394";
    h.FMin = "100.123";
    h.FMax = "120.456";
    h.KEff = "55.1";
    h.ModeName = "kt  ";
    h.KMode = "48.7";
    h.QMech = "80";
    h.YTitle = "|Z|";
    h.Y2Title = "theta";
    std::vector<DataTableRow> rows;
    for (int i = 1; i <= 20; ++i)
        rows.push_back({50.0 * i, 1000.0 / i, -90.0 + i});
    const QString path = dir.filePath("s17.txt");
    WriteTextLines(path, DataTableLines(h, rows));
    return path;
}

// The value printed right of a label: the words after ":" on the label's line.
QString ValueOf(const PdfText& t, const QString& label) {
    const QStringList parts = label.split(u' ');
    const auto& words = t.Words();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].Text == parts[0]) {
            if (t.Find(label, words[i].Left, words[i].Top, 0.01)) {
                // the words of this block's line (the other block may share it)
                QStringList line;
                for (const PdfWord& w : words)
                    if (std::abs(w.Top - words[i].Top) <= 0.3 && w.Left >= words[i].Left &&
                        w.Left < words[i].Left + 85)
                        line << w.Text;
                const qsizetype colon = line.indexOf(":", line.indexOf(parts.last()));
                return colon < 0 ? QString("<no colon>") : line.mid(colon + 1).join(' ');
            }
        }
    return "<no label>";
}

TEST(CliReport, DataTableInPortrait) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("s17.pdf");
    Cli cli;
    ASSERT_EQ(cli.Run({"report", WriteTable(dir), pdf, "--averaging", "8", "--voltage", "0.5"}), kCliOk)
        << cli.err.toStdString();
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    EXPECT_NEAR(t.WidthMM, 210, 0.5);
    EXPECT_NEAR(t.HeightMM, 297, 0.5);
    EXPECT_EQ(ValueOf(t, "Material"), "PZT-5A");
    EXPECT_EQ(ValueOf(t, "Sample Description"), "S17");
    EXPECT_EQ(ValueOf(t, "Notes"), "");
    EXPECT_EQ(ValueOf(t, "Measured by"), "Smith");
    EXPECT_EQ(ValueOf(t, "Date / Time"), "2026-12-01 / 10:11:12");
    EXPECT_EQ(ValueOf(t, "Electrode-Distance [mm]"), "1.250");
    EXPECT_EQ(ValueOf(t, "Averaging"), "8");
    EXPECT_EQ(ValueOf(t, "Voltage [V]"), "0.5");
    EXPECT_EQ(ValueOf(t, "Bias-Voltage [V]"), "");
    EXPECT_EQ(ValueOf(t, "Capacitance [nF]"), "1.234");
    EXPECT_EQ(ValueOf(t, "f(max)[kHz]"), "120.456");
    EXPECT_EQ(ValueOf(t, "kt [%]"), "48.7");
    EXPECT_TRUE(t.Contains("Plate"));
    EXPECT_FALSE(t.Contains("Quality"));
    // the chart's title is the sample name, as the window shows a loaded table
    int s17 = 0;
    for (const PdfWord& w : t.Words())
        s17 += w.Text == "S17";
    EXPECT_EQ(s17, 2);
}

TEST(CliReport, LandscapeAndOptionsOverTheFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("s17.pdf");
    Cli cli;
    ASSERT_EQ(cli.Run({"report", WriteTable(dir), pdf, "--landscape", "--material", "PMN-PT", "--notes",
                       "poled 2 kV/mm"}),
              kCliOk)
        << cli.err.toStdString();
    const PdfText t = ReadPdfText(pdf);
    EXPECT_NEAR(t.WidthMM, 297, 0.5);
    EXPECT_NEAR(t.HeightMM, 210, 0.5);
    EXPECT_EQ(ValueOf(t, "Material"), "PMN-PT");
    EXPECT_EQ(ValueOf(t, "Notes"), "poled 2 kV/mm");
    // landscape: the results under the sample block in the right column
    const auto sampleHeading = t.Find("Measurement Conditions", 0, 0, 1000);
    const auto results = t.Find("Capacitance Measurement", 0, 0, 1000);
    ASSERT_TRUE(sampleHeading && results);
    EXPECT_NEAR(results->Left, sampleHeading->Left, 0.1);
    EXPECT_GT(results->Top, sampleHeading->Top);
}

TEST(CliReport, DiagramCarriesOnlyTheChart) {
    QTemporaryDir dir;
    TFastGraph g;
    g.Title = "Chart S9";
    for (int i = 1; i <= 10; ++i) {
        g.AddPoint(1, 10.0 * i, 5.0 * i);
        g.Series[1].Visible = true;
    }
    const QString dia = dir.filePath("s9.dia");
    g.SaveToFile(dia);
    const QString pdf = dir.filePath("s9.pdf");
    Cli cli;
    ASSERT_EQ(cli.Run({"report", dia, pdf, "--sample", "S9"}), kCliOk) << cli.err.toStdString();
    const PdfText t = ReadPdfText(pdf);
    EXPECT_EQ(ValueOf(t, "Sample Description"), "S9");
    EXPECT_EQ(ValueOf(t, "Material"), "");
    EXPECT_EQ(ValueOf(t, "Capacitance [nF]"), "");
    EXPECT_TRUE(t.Contains("S9"));
    EXPECT_TRUE(t.Contains("Chart"));
}

TEST(CliReport, WrongArgumentsAndUnreadableFiles) {
    QTemporaryDir dir;
    const QString table = WriteTable(dir);
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"report"}, kCliUsage},
        {{"report", table}, kCliUsage},
        {{"report", table, dir.filePath("out.png")}, kCliUsage},
        {{"report", table, dir.filePath("out.pdf"), "--material"}, kCliUsage},
        {{"report", table, dir.filePath("out.pdf"), "--colour", "red"}, kCliUsage},
        {{"report", dir.filePath("none.dia"), dir.filePath("out.pdf")}, kCliFailed},
        {{"report", table, "/nonexistent-folder/out.pdf"}, kCliFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Cli cli;
        EXPECT_EQ(cli.Run(c.args), c.status);
        EXPECT_FALSE(cli.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

TEST(CliReport, DamagedTableIsAnError) {
    QTemporaryDir dir;
    const QString table = WriteTable(dir);
    QStringList lines = ReadTextLines(table);
    lines << "1 2 x";
    WriteTextLines(table, lines);
    Cli cli;
    EXPECT_EQ(cli.Run({"report", table, dir.filePath("out.pdf")}), kCliFailed);
    EXPECT_TRUE(cli.err.contains("line 41")) << cli.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

} // namespace
