// quarvex-cli report: the report of a data table or diagram as a PDF file,
// with what the file carries and what the options give.
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "records/datatable.h"
#include "tests/report/pdfpage.h"
#include "tests/support/ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened records a failure but does not end the test; the caller then gets
// an empty array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Runs the command inside the test process and collects both streams as strings. Output is
// appended, so a second Run on the same object would add to the text of the first; take a new Cli
// where err is checked.
struct Cli {
    int Run(const QStringList& args) {
        QTextStream o(&out), e(&err);
        return RunCli(args, o, e);
    }
    QString out, err;
};

// The returned path is good only while dir lives, because QTemporaryDir deletes its folder at the
// end. Notes, averaging and voltages are not set here, so the tests can tell what came from the
// options. The tests repeat these values literally; change both together.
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
    // The row count also fixes the line number that DamagedTableIsAnError expects.
    for (int i = 1; i <= 20; ++i)
        rows.push_back({50.0 * i, 1000.0 / i, -90.0 + i});
    const QString path = dir.filePath("s17.txt");
    WriteTextLines(path, DataTableLines(h, rows));
    return path;
}

// The value printed right of a label: the words after ":" on the label's line.
QString ValueOf(const PdfText& t, const QString& label) {
    // For "Sample Description" the line is collected as "Sample", "Description", ":", "S17"; the
    // colon is looked for from "Description" on, and the rest is joined to "S17". An empty value
    // gives "", while a missing label or colon gives a text in angle brackets, so a check for ""
    // cannot pass because the label is absent.
    const QStringList parts = label.split(u' ');
    const auto& words = t.Words();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].Text == parts[0]) {
            // The first word alone may also stand elsewhere on the page, so the whole label must
            // start at this very word, within 0.01.
            if (t.Find(label, words[i].Left, words[i].Top, 0.01)) {
                // the words of this block's line (the other block may share it)
                QStringList line;
                for (const PdfWord& w : words)
                    if (std::abs(w.Top - words[i].Top) <= 0.3 && w.Left >= words[i].Left &&
                        w.Left < words[i].Left + 85)
                        line << w.Text;
                // The list search matches whole words, so the colons inside "10:11:12" are not
                // taken for the separator. The colon after a label must therefore be a word of its
                // own in the PDF text.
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
    // A4 upright. Half a millimetre allows for a page size in whole points: 595 points are 209.9
    // mm.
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
    // The material replaces the table's "PZT-5A", and the notes fill a field the table leaves
    // empty. The notes are one argument with blanks; ValueOf puts their words together again with
    // single blanks.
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
    // "S9" alone would prove little, since --sample prints it too; "Chart" is given to the report
    // only in the diagram's title.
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
    // Usage errors and failed runs have different status values, but both must say something on
    // the error stream. A new Cli for each case keeps an earlier message from satisfying that
    // check.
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

// Past the file size limit the report fails with the system's reason ("File
// too large", in the language of the locale) and
// status 1; the old PDF stays as it was, and no temporary file is left.
TEST(CliReport, AFailedWriteKeepsTheOldPdf) {
    QTemporaryDir dir;
    const QString table = WriteTable(dir);
    const QString pdf = dir.filePath("out.pdf");
    Cli cli;
    ASSERT_EQ(cli.Run({"report", table, pdf, "--notes", "old"}), kCliOk) << cli.err.toStdString();
    const QByteArray old = ReadAll(pdf);
    // The old report must be larger than the limit set below, or the second run, which differs
    // only in its notes, might fit under it and succeed.
    ASSERT_GT(old.size(), 4096);

    QProcess p;
    // The modifier runs in the child between fork and exec, so the limit binds the command alone
    // and not the test process, which must still write its own files.
    p.setChildProcessModifier([] {
        const rlimit limit{4096, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    // Other notes than in the first run, so that a replaced PDF would differ from the old one.
    p.start(QUARVEX_CLI, {"report", table, pdf, "--notes", "new"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Crossing RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. A normal exit
    // shows that the write came back with EFBIG instead and could be reported.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "not ended by a signal";
    EXPECT_EQ(p.exitCode(), kCliFailed);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)) + ": " + pdf)) << err.toStdString();
    EXPECT_EQ(ReadAll(pdf), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"out.pdf", "s17.txt"}));
}

// A target that cannot be written gives the system's reason and the name,
// not a printer's complaint; the old file stays.
TEST(CliReport, AnUnwritableTargetSaysWhy) {
    QTemporaryDir dir;
    const QString table = WriteTable(dir);
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString locked = dir.filePath("locked/out.pdf");
    // Creates an empty file; its size of 0 is the "old" state compared after the loop.
    QFile(locked).open(QIODevice::WriteOnly);
    // for the ordinary user: the folders open, the table readable, the old
    // report writable, its folder not
    const auto mode = [](const QString& path, mode_t m) { ASSERT_EQ(chmod(QFile::encodeName(path), m), 0); };
    // QTemporaryDir makes its folder for the owner alone, so another user could not even reach the
    // table without this.
    mode(dir.path(), 0777);
    mode(table, 0644);
    // The file itself may be written but its folder takes no new entries, so the expected
    // "Permission denied" comes from the folder, not from the file's own mode.
    mode(locked, 0666);
    mode(dir.filePath("locked"), 0555);
    // The name ends in ".pdf" so that the case fails as a folder and not as a usage error like
    // "out.png".
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {dir.filePath("missing/out.pdf"), "No such file or directory"},
        {locked, "Permission denied"},
        {dir.filePath("folder.pdf"), "Filename refers to a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        Cli cli;
        {
            // Root is not held by permission bits, so the locked case needs a user they apply to.
            // The block ends the guard before the checks that follow.
            const OrdinaryUser user;
            ASSERT_TRUE(user.Active());
            EXPECT_EQ(cli.Run({"report", table, c.target}), kCliFailed);
        }
        EXPECT_TRUE(cli.err.contains(c.reason)) << cli.err.toStdString();
        EXPECT_TRUE(cli.err.contains(c.target)) << cli.err.toStdString();
        EXPECT_FALSE(cli.err.contains("printer")) << cli.err.toStdString();
    }
    EXPECT_EQ(QFileInfo(locked).size(), 0);
    EXPECT_EQ(QDir(dir.filePath("locked")).entryList(QDir::Files), QStringList{"out.pdf"});
}

} // namespace
