// quarvex-cli: info, export and convert of diagram files.
#include "base/errors.h"
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "cli/clitable.h"
#include "records/datatablefile.h"
#include "report/printlabels.h"
#include "report/reportprint.h"
#include "tests/cli/clirun.h"
#include "tests/support/filesizelimit.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Declared here because tests above the definition use it. The default for withSpot may stand in
// only one place, so the definition leaves it out.
void SaveSpectrum(const QString& path, bool withSpot = true);

// A file that cannot be opened fails the test but does not end it; the caller then gets an empty
// array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Before each test a small diagram in.dia is written to the test's folder. Its settings differ
// from a new chart's in a few places (title, logarithmic y axis, series 3, a comment), so that the
// tests can see them come back through the commands. Run returns the exit status and leaves the
// two output streams in out_ and err_.
class Cli : public CliFixture {
  protected:
    void SetUp() override {
        TFastGraph g;
        g.Title = "Coupling Factor";
        g.YAxis.Log = true;
        g.Series[3].Visible = true;
        g.Series[3].Color = clGreen;
        g.AddPoint(3, 1.5, 100);
        // The NaN is there for the JSON output, which has no number for it: info has to write null
        // for this value and for the y extent of the series.
        g.AddPoint(3, 2.5, std::numeric_limits<double>::quiet_NaN());
        g.Comments = QStringList{"sample 7"};
        g.SaveToFile(Path("in.dia"));
    }
};

TEST_F(Cli, InfoPrintsTheFieldsAsJson) {
    ASSERT_EQ(Run({"info", Path("in.dia")}), kCliOk) << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(o["tag"].toString(), "FG1.0f");
    EXPECT_EQ(o["title"].toString(), "Coupling Factor");
    EXPECT_EQ(o["titleFontSize"].toInt(), 16);
    EXPECT_EQ(o["backgroundColor"].toInteger(), 0xFFFFFF);
    EXPECT_TRUE(o["yAxis"].toObject()["log"].toBool());
    EXPECT_EQ(o["y2Axis"].toObject()["title"].toString(), "Y2-axis");
    EXPECT_EQ(o["comments"].toArray(), QJsonArray{"sample 7"});
    const QJsonArray series = o["series"].toArray();
    // Only the series with points is listed, so series 3 is element 0 of the array and its
    // "number" has to say which one it is.
    ASSERT_EQ(series.size(), 1);
    const QJsonObject s = series[0].toObject();
    EXPECT_EQ(s["number"].toInt(), 3);
    EXPECT_EQ(s["count"].toInt(), 2);
    EXPECT_EQ(s["color"].toInteger(), clGreen);
    // The point with the NaN still counts for x: its 2.5 is the maximum, and it is one of the two
    // points in "count".
    EXPECT_EQ(s["xMax"].toDouble(), 2.5);
    // isNull() is false for a missing key, so this also requires that yMin is written.
    EXPECT_TRUE(s["yMin"].isNull()) << "a NaN extent";
    EXPECT_FALSE(s.contains("points"));

    ASSERT_EQ(Run({"info", "--points", Path("in.dia")}), kCliOk);
    const QJsonArray points =
        QJsonDocument::fromJson(out_.toUtf8()).object()["series"].toArray()[0].toObject()["points"].toArray();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].toArray(), (QJsonArray{1.5, 100}));
    EXPECT_TRUE(points[1].toArray()[1].isNull());
}

TEST_F(Cli, UnreadableFilesFailWithTheErrorText) {
    QByteArray cut = ReadAll(Path("in.dia"));
    // The first 600 bytes keep the start of a valid diagram, so loading begins normally and runs
    // out of data later. That gives a different error from the missing file.
    cut.truncate(600);
    QFile f(Path("short.dia"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cut);
    f.close();
    const struct {
        QString file;
        const char* text;
    } cases[] = {{Path("missing.dia"), "No such file"}, {Path("short.dia"), "Read beyond end of file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Run({"info", c.file}), kCliFailed);
        // A failed info must not leave a partial JSON text on standard output, where a calling
        // script would read it.
        EXPECT_TRUE(out_.isEmpty());
        EXPECT_TRUE(err_.contains(c.text)) << err_.toStdString();
        EXPECT_TRUE(err_.contains(c.file));
    }
}

TEST_F(Cli, ExportWritesThePictureTypeOfTheExtension) {
    ASSERT_EQ(Run({"export", Path("in.dia"), Path("a.bmp")}), kCliOk) << err_.toStdString();
    EXPECT_EQ(QImage(Path("a.bmp")).size(), QSize(655, 446)) << "default size";
    // The extension counts in capitals too, and --size may follow the file names.
    ASSERT_EQ(Run({"export", Path("in.dia"), Path("b.JPG"), "--size", "320x200"}), kCliOk);
    const QImage jpeg(Path("b.JPG"), "JPEG");
    EXPECT_EQ(jpeg.size(), QSize(320, 200));
    for (const char* name : {"c.wmf", "d.emf"}) {
        ASSERT_EQ(Run({"export", Path("in.dia"), Path(name)}), kCliOk);
        // Both metafile extensions must give the same first four bytes. The length is passed
        // because the literal contains zero bytes, at which the constructor would otherwise stop.
        EXPECT_EQ(ReadAll(Path(name)).left(4), QByteArray("\x01\0\0\0", 4)) << name;
    }
}

TEST_F(Cli, BadArgumentsAreUsageErrors) {
    // Covers a missing or unknown command, too few and too many files, an unknown option, an
    // unsupported picture type, and a size that is zero or absent.
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", "a.dia", "b.dia"},
        {"info", "--everything", "a.dia"},
        {"export", Path("in.dia"), Path("x.png")},
        {"export", Path("in.dia"), Path("x.bmp"), "--size", "0x10"},
        {"export", Path("in.dia"), Path("x.bmp"), "--size"},
        {"convert", Path("in.dia")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(Run(args), kCliUsage);
        // The case matters: errors print "usage:" in small letters, while the help asked for with
        // --help begins with "Usage:".
        EXPECT_TRUE(err_.contains("usage:"));
    }
    // The size is checked before the picture is written, so a refused export leaves no file.
    EXPECT_FALSE(QFile::exists(Path("x.bmp")));
}

TEST_F(Cli, HelpAndVersionGoToStandardOutput) {
    ASSERT_EQ(Run({"--help"}), kCliOk);
    EXPECT_TRUE(err_.isEmpty());
    EXPECT_TRUE(out_.startsWith("Usage: quarvex-cli"));
    for (const char* word :
         {"info FILE", "export FILE OUT", "totext FILE.dia OUT.txt", "fromtext FILE.txt OUT.dia",
          "convert IN.dia OUT.dia", "--points", "--size WxH", "Exit status:"})
        EXPECT_TRUE(out_.contains(word)) << word;
    ASSERT_EQ(Run({"--version"}), kCliOk);
    EXPECT_EQ(out_, QString("quarvex-cli " QUARVEX_VERSION "\n"));
}

// Every mistake in a command's arguments is refused the same way: the
// problem, then that command's usage, status 2, nothing written.
TEST_F(Cli, ArgumentMistakesShowTheProblemAndTheCommandsUsage) {
    // The input exists and can be read, so the arguments are the only reason for a refusal.
    const QString in = Path("in.dia");
    // Numbers are taken strictly: "1,5" is refused and not read as 1, "1e999" is too large for a
    // double and refused instead of becoming infinite, and "2.5" is not rounded for --average. An
    // empty text after --connect counts as a wrong value, unlike an option at the end of the line,
    // which lacks its value.
    const struct {
        QStringList args;
        QString problem;
    } cases[] = {
        {{"info", "--everything", in}, "unknown option --everything"},
        {{"info", "-x", in}, "unknown option -x"},
        {{"info", "--points=yes", in}, "--points takes no value"},
        {{"info", in, in}, "info takes one diagram or data table file"},
        {{"convert", in}, "convert takes two diagram files"},
        {{"fromtext", in, Path("a.dia"), Path("b.dia")},
         "fromtext takes a data table file and a diagram file"},
        {{"totext", in, Path("x.txt"), "--notes"}, "--notes needs a text"},
        {{"export", in, Path("x.bmp"), "--size", "5"},
         "--size needs WIDTHxHEIGHT, each 1 to 16384, not \"5\""},
        {{"evaluate", in, "--spot"}, "--spot needs a number (with \".\" as decimal point)"},
        {{"evaluate", in, "--spot", "1,5"},
         "--spot needs a number (with \".\" as decimal point), not \"1,5\""},
        {{"evaluate", in, "--from=1e999"},
         "--from needs a number (with \".\" as decimal point), not \"1e999\""},
        {{"evaluate", in, "--mode=k32"}, "--mode takes k31, k33, kt, k15 or kp, not \"k32\""},
        {{"fit", in, "--to", "5"}, "--from and --to go together"},
        {{"fit", in, "--from", "9", "--to", "5"}, "--from must be below --to"},
        {{"measure", "--connect", "sim0"}, "measure needs --out FILE.dia"},
        {{"measure", "--connect", "", "--out", Path("m.dia")}, "--connect needs an address, not \"\""},
        {{"measure", "--connect", "sim0", "--out", Path("m.dia"), "--average", "2.5"},
         "--average needs a whole number 1 to 256, not \"2.5\""},
        {{"measure", "--connect", "sim0", "--out", Path("m.dia"), "extra"}, "unexpected argument extra"},
        {{"report", in, Path("x.pdf"), "--bias"}, "--bias needs a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(Run(c.args), kCliUsage);
        EXPECT_TRUE(out_.isEmpty());
        const QStringList lines = err_.split('\n');
        EXPECT_EQ(lines.value(0), "quarvex-cli: " + c.problem);
        // value() returns an empty string when there is no second line, so a missing usage fails
        // the check without reading past the list.
        EXPECT_TRUE(lines.value(1).startsWith("usage: quarvex-cli " + c.args[0] + " ")) << err_.toStdString();
        // The blank in the search text matters: the first line has "quarvex-cli:" with a colon and
        // is not counted, so the one match is the usage line.
        EXPECT_EQ(err_.count("quarvex-cli "), 1) << "only this command's usage";
    }
    // One look at the folder covers all the cases: none of the output files they name may exist,
    // and the input must still be there.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"in.dia"});
}

// Mistakes in the command itself show every command's usage.
TEST_F(Cli, CommandMistakesShowEveryCommandsUsage) {
    const struct {
        QStringList args;
        // Empty where no problem line is expected: a call without arguments prints the usage
        // alone.
        QString problem;
    } cases[] = {
        {{}, ""},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--points"}, "unknown command \"--points\""},
        {{"help", "frobnicate"}, "unknown command \"frobnicate\""},
        {{"help", "info", "export"}, "help takes one command name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(Run(c.args), kCliUsage);
        EXPECT_TRUE(out_.isEmpty());
        // Checks both directions: the text starts with the usage if there is no problem to name,
        // and with something else if there is one.
        EXPECT_EQ(err_.startsWith("usage: "), c.problem.isEmpty());
        if (!c.problem.isEmpty()) {
            EXPECT_TRUE(err_.startsWith("quarvex-cli: " + c.problem + "\nusage: ")) << err_.toStdString();
        }
        // The names come from the command table, so a command added there is checked here without
        // a change to this test. The blank after the name keeps a longer name with the same
        // beginning from matching.
        for (const CliCommand& command : CliCommandTable())
            EXPECT_TRUE(err_.contains(QString(" quarvex-cli %1 ").arg(command.Name))) << command.Name;
    }
}

// "help COMMAND" and "COMMAND --help" show that command's usage and options.
TEST_F(Cli, HelpOnOneCommand) {
    // A request for help takes precedence over other mistakes: the last case lacks the output file
    // and has the unknown option --colour, and still succeeds.
    const struct {
        QStringList args;
        QString start;
        QString option;
    } cases[] = {
        {{"help", "info"}, "Usage: quarvex-cli info FILE [--points]", "--points also the points"},
        {{"evaluate", "--help"}, "Usage: quarvex-cli evaluate FILE [--from KHZ", "--distance MM --area MM2"},
        {{"measure", "-h"}, "Usage: quarvex-cli measure --connect ADDRESS", "--more reads 401 more"},
        {{"report", Path("in.dia"), "--help", "--colour"},
         "Usage: quarvex-cli report FILE OUT.pdf",
         "--landscape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(Run(c.args), kCliOk);
        EXPECT_TRUE(err_.isEmpty()) << err_.toStdString();
        EXPECT_TRUE(out_.startsWith(c.start)) << out_.toStdString();
        EXPECT_TRUE(out_.contains(c.option));
        EXPECT_FALSE(out_.contains("Exit status:")) << "not the whole --help";
    }
}

// "results" alone or with an unknown command names its commands; "help
// results" shows each of them.
TEST_F(Cli, TheResultsGroupNamesItsCommands) {
    const QStringList commands{"add", "import", "query", "stats", "export", "open"};
    // An option in place of the command, as in "results --json", is answered like no command at
    // all; only a word such as "list" is reported as unknown.
    const struct {
        QStringList args;
        QString first; // the first line on standard error
    } cases[] = {
        {{"results"},
         "quarvex-cli: results takes one of the commands add, import, query, stats, export, open"},
        {{"results", "--json"},
         "quarvex-cli: results takes one of the commands add, import, query, stats, export, open"},
        {{"results", "list"}, "quarvex-cli: unknown command \"results list\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(Run(c.args), kCliUsage);
        EXPECT_TRUE(out_.isEmpty());
        // Only the first line is compared, since the usage follows it.
        EXPECT_EQ(err_.section('\n', 0, 0), c.first) << err_.toStdString();
        EXPECT_TRUE(err_.contains("usage: quarvex-cli results add|import|query|stats|export|open ...\n"))
            << err_.toStdString();
        EXPECT_FALSE(err_.contains("quarvex-cli info")) << "not every command's usage";
    }
    ASSERT_EQ(Run({"help", "results"}), kCliOk);
    EXPECT_TRUE(err_.isEmpty()) << err_.toStdString();
    for (const QString& command : commands)
        EXPECT_TRUE(out_.contains("Usage: quarvex-cli results " + command + " ")) << command.toStdString();
    EXPECT_FALSE(out_.contains("quarvex-cli info"));
}

// Each command's help and usage name every option it takes, and --help
// holds every command's part.
TEST_F(Cli, TheTableDescribesEveryOption) {
    // One run is enough: the loop calls no command, so out_ keeps the whole help text for all the
    // checks.
    ASSERT_EQ(Run({"--help"}), kCliOk);
    for (const CliCommand& c : CliCommandTable()) {
        SCOPED_TRACE(c.Name);
        // The table's text has to appear unchanged in --help, including the two blanks and the
        // name it starts with.
        EXPECT_TRUE(out_.contains(c.Help));
        EXPECT_TRUE(QString(c.Help).startsWith(QString("  %1 ").arg(c.Name)));
        for (const CliOption& o : c.Options) {
            // Options marked as reserved need not be described, so they are left out of both
            // checks.
            if (o.Reserved) continue;
            EXPECT_TRUE(QString(c.Help).contains(QString("--") + o.Name)) << o.Name;
            EXPECT_TRUE(c.Synopsis.join(' ').contains(QString("--") + o.Name)) << o.Name;
        }
    }
}

// Values may follow "=", and read with "." in every locale; "--" ends the
// options.
TEST_F(Cli, OptionValuesAfterEqualsAndFilesAfterDoubleDash) {
    SaveSpectrum(Path("spectrum.dia"));
    // Mixes the two ways of giving a value and puts the file between the options, so neither the
    // form nor the order may matter.
    ASSERT_EQ(Run({"evaluate", "--from=95.5", Path("spectrum.dia"), "--to", "108.25"}), kCliOk)
        << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(o["from_kHz"].toDouble(), 95.5);
    EXPECT_EQ(o["to_kHz"].toDouble(), 108.25);
    // Shows that the limits were used and not only echoed: of the points at 90, 100, 105, 110 and
    // 120 kHz only 100 and 105 lie between 95.5 and 108.25, and 105 has the higher impedance.
    EXPECT_EQ(o["fmax_kHz"].toDouble(), 105);

    // A full path does not begin with a dash, so the name can be mistaken for an option only when
    // it is given relative to the current folder.
    QFile::copy(Path("in.dia"), Path("-in.dia"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    EXPECT_EQ(Run({"info", "-in.dia"}), kCliUsage);
    EXPECT_TRUE(err_.startsWith("quarvex-cli: unknown option -in.dia\n"));
    EXPECT_EQ(Run({"info", "--points", "--", "-in.dia"}), kCliOk) << err_.toStdString();
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow. The checks in between use EXPECT, which does not leave the function, so this line is
    // reached even when one of them fails.
    QDir::setCurrent(before);
    EXPECT_EQ(QJsonDocument::fromJson(out_.toUtf8()).object()["title"].toString(), "Coupling Factor");
}

// Only the commands that draw (a picture, a PDF page) need a GUI application.
TEST_F(Cli, CommandsThatDraw) {
    // The decision needs the arguments alone: a.dia does not exist here. The first word counts, so
    // "help export" does not draw although it names a drawing command.
    const struct {
        QStringList args;
        bool draws;
    } cases[] = {
        {{"export", "a.dia", "a.bmp"}, true},
        {{"report", "a.dia", "a.pdf"}, true},
        {{"info", "a.dia"}, false},
        {{"evaluate", "a.dia"}, false},
        {{"measure"}, false},
        {{"--version"}, false},
        {{"help", "export"}, false},
        {{"frobnicate"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandDraws(c.args), c.draws) << c.args.join(' ').toStdString();
}

TEST_F(Cli, PictureSizes) {
    // Each side may be 1 to 16384, both included, which is why 16384 passes and 16385 does not.
    // "0x5" is read as width 0 and height 5, not as a hexadecimal number.
    EXPECT_EQ(ParsePictureSize("655x446"), QSize(655, 446));
    EXPECT_EQ(ParsePictureSize("1x16384"), QSize(1, 16384));
    for (const char* bad : {"", "655", "655x", "x446", "0x5", "5x0", "16385x10", "-5x5", "5 x 5", "99999x1"})
        EXPECT_FALSE(ParsePictureSize(bad)) << bad;
}

TEST_F(Cli, ConvertLoadsAndSavesKeepingTheBytes) {
    QByteArray foreign = ReadAll(Path("in.dia"));
    // Replaces the first seven bytes, a length of 6 and the six characters of the tag, by the same
    // number of bytes, so the rest of the file keeps its place. The literal is in two parts
    // because F is a hexadecimal digit and would otherwise be taken into the \x06 escape.
    foreign.replace(0, 7,
                    QByteArray("\x06"
                               "FG1.0d"));
    QFile f(Path("foreign.dia"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(foreign);
    f.close();
    ASSERT_EQ(Run({"convert", Path("foreign.dia"), Path("out.dia")}), kCliOk) << err_.toStdString();
    // The whole file is compared, so the tag FG1.0d has to be kept and not replaced by the FG1.0f
    // that a new chart is saved with.
    EXPECT_EQ(ReadAll(Path("out.dia")), foreign);
}

// Starts the built program itself, to check the exit code and the two streams that a shell or
// script would see.
TEST_F(Cli, TheProgramReportsStatusAndErrors) {
    QProcess p;
    p.start(QUARVEX_CLI, {"info", Path("missing.dia")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), kCliFailed);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(p.readAllStandardError().contains("missing.dia"));

    // The same QProcess may be started again because waitForFinished has seen the first run end.
    p.start(QUARVEX_CLI, {"info", Path("in.dia")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), kCliOk);
    EXPECT_EQ(QJsonDocument::fromJson(p.readAllStandardOutput()).object()["title"].toString(),
              "Coupling Factor");
}

// Standard error holds only what the tool has to say: nothing on success,
// also where the session has no runtime folder and no display set.
TEST_F(Cli, NothingOnStandardErrorWithoutARuntimeFolder) {
    // This is a copy, handed to the child process below; the environment of the test program stays
    // unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    // One command that only reads and one that draws: the export has to manage without a display
    // and without a word about it.
    for (const QStringList& args :
         {QStringList{"info", Path("in.dia")}, QStringList{"export", Path("in.dia"), Path("out.bmp")}}) {
        SCOPED_TRACE(args.first().toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QUARVEX_CLI, args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), kCliOk);
        // Compared as text and not with isEmpty(), so a failure shows what was printed.
        EXPECT_EQ(p.readAllStandardError().toStdString(), "");
    }
}

// Only the drawing commands start a GUI application: the others run without
// any platform plugin (an unknown one stops a GUI application at its start).
TEST_F(Cli, OnlyDrawingCommandsNeedAPlatform) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No plugin has this name, so whatever starts a GUI application stops there, while a command
    // without one does not notice the setting.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    struct Case {
        QStringList args;
        bool draws;
    };
    const Case cases[] = {
        {{"--version"}, false},
        {{"info", Path("in.dia")}, false},
        {{"convert", Path("in.dia"), Path("copy.dia")}, false},
        {{"totext", Path("in.dia"), Path("table.txt")}, false},
        {{"evaluate", Path("in.dia")}, false},
        {{"export", Path("in.dia"), Path("out.bmp")}, true},
        {{"report", Path("in.dia"), Path("out.pdf")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QUARVEX_CLI, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        // A command counts as run even if it ends with kCliFailed, since what evaluate makes of
        // the data in in.dia does not matter here. The text is searched as well because the
        // started process may end normally and still report that no platform was found.
        const bool ran = p.exitStatus() == QProcess::NormalExit && p.exitCode() != kCliUsage &&
                         !p.readAllStandardError().contains("platform");
        EXPECT_EQ(ran, !c.draws);
    }
}

// quarvex-cli hands the drawing commands to quarvex-cli-draw, next to it or
// at its installed place; without it they fail with a clear reason and status
// 1, and the other commands still run.
TEST_F(Cli, DrawingCommandsRunInTheHelperProgram) {
    // Each case builds its own small installation from copies of the programs and starts
    // quarvex-cli from there, so that the helper is found, or not, relative to that copy.
    struct Case {
        const char* draw; // where quarvex-cli-draw lies, relative to quarvex-cli's folder; "" for nowhere
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {"quarvex-cli-draw", {"export", Path("in.dia"), Path("out.bmp")}, kCliOk},
        {"../libexec/quarvex/quarvex-cli-draw", {"report", Path("in.dia"), Path("out.pdf")}, kCliOk},
        {"", {"export", Path("in.dia"), Path("out.bmp")}, kCliFailed},
        {"", {"report", Path("in.dia"), Path("out.pdf")}, kCliFailed},
        {"", {"info", Path("in.dia")}, kCliOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " with the helper at \"" + c.draw + "\"");
        // A new tree for each case, so a helper copied for one case cannot be found in the next.
        QTemporaryDir tree;
        ASSERT_TRUE(QDir(tree.path()).mkpath("bin"));
        const QString cli = tree.filePath("bin/quarvex-cli");
        ASSERT_TRUE(QFile::copy(QUARVEX_CLI, cli));
        if (*c.draw) {
            // For the installed place this turns bin/../libexec/quarvex/quarvex-cli-draw into
            // libexec/quarvex/quarvex-cli-draw below the tree; the folder is then created before
            // the copy.
            const QString draw = QDir::cleanPath(tree.filePath("bin/") + c.draw);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(draw).path()));
            ASSERT_TRUE(QFile::copy(QFileInfo(QUARVEX_CLI).dir().filePath("quarvex-cli-draw"), draw));
        }
        // The cases share the output files. Without this the picture from the first case would
        // still be there when the third one checks that none was written.
        QFile::remove(Path("out.bmp"));
        QFile::remove(Path("out.pdf"));
        QProcess p;
        p.start(cli, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (c.status == kCliFailed) {
            // The message names the installed place, not the one next to the program, and gives it
            // without the "..", hence cleanPath on the expected text.
            EXPECT_EQ(err, "quarvex-cli: " + c.args[0] +
                               " needs the helper program quarvex-cli-draw, which is missing "
                               "(looked for " +
                               QDir::cleanPath(tree.filePath("libexec/quarvex/quarvex-cli-draw")) + ")\n");
            // Element 2 is the output file; both failing cases have one.
            EXPECT_FALSE(QFileInfo::exists(c.args[2]));
        } else {
            EXPECT_EQ(err, "");
            // info has no output file, so only the drawing cases are checked for one.
            if (c.args.size() > 2) {
                EXPECT_GT(QFileInfo(c.args[2]).size(), 0);
            }
        }
    }
}

// Every writer on a full disk (here: past the file size limit) reports the
// system's reason with the file's name and keeps the old file; no temporary
// file stays behind.
TEST_F(Cli, WritersReportTheSystemsReasonAndKeepTheOldFile) {
    TFastGraph chart;
    chart.LoadFromFile(Path("in.dia"));
    // The 5000 points, like the 5000 rows and 2000 lines below, make the files larger than the
    // limit of 4096 bytes; a file that fitted would be written without an error.
    for (int i = 0; i < 5000; ++i)
        chart.AddPoint(1, i, i * 0.5);
    std::vector<DataTableRow> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back({40.0 + i, 1e3 / (i + 1), -80});
    struct Writer {
        const char* name;
        std::function<void(const QString&)> write;
    };
    // The writers hold chart and rows by reference, so they see the size set after this table;
    // they must not outlive this function.
    const Writer writers[] = {
        {"chart.dia", [&](const QString& f) { chart.SaveToFile(f); }},
        {"table.txt", [&](const QString& f) { WriteDataTableFile(f, {}, rows); }},
        {"text.txt", [&](const QString& f) { WriteTextLines(f, QStringList(2000, "a protocol line")); }},
        {"chart.bmp", [&](const QString& f) { chart.SaveToBitmap(f); }},
        {"chart.jpg", [&](const QString& f) { chart.SaveToJpeg(f); }},
        {"chart.wmf", [&](const QString& f) { chart.SaveToMetafile(f); }},
        {"report.pdf",
         [&](const QString& f) {
             // A new printer for each call, so the run under the limit and the one without it each
             // set up their output from the start.
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(f);
             PrintReportPage(printer, ReportFields{}, chart, kPrintLanguage);
         }},
    };
    chart.resize(640, 480);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString file = Path(w.name);
        // A hundred equal bytes are no valid file of any of these types, so the old content cannot
        // be mistaken for new output.
        const QByteArray old(100, 'o');
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        std::string message;
        {
            // The limit holds only inside this block. It has to end before the last write below,
            // which must succeed for the same file.
            const FileSizeLimit limit(4096);
            // If the limit could not be set, the writer would succeed and the checks below would
            // fail for a misleading reason.
            ASSERT_TRUE(limit.Active());
            try {
                w.write(file);
            } catch (const EInOutError& e) {
                message = e.what();
            }
        }
        EXPECT_EQ(message, std::string(std::strerror(EFBIG)) + ": " + file.toStdString()); // "File too large"
        EXPECT_EQ(ReadAll(file), old);
        // The pattern finds names that begin with the target's name, such as the target with a
        // suffix added; only the target itself may be listed.
        EXPECT_EQ(QDir(dir_.path()).entryList({QString(w.name) + "*"}, QDir::Files), QStringList{w.name})
            << "no temporary file left";
        w.write(file); // and without the limit the file is written
        // The size also confirms the first part: a complete file is larger than the limit, so it
        // was the limit that stopped the earlier write.
        EXPECT_GT(QFileInfo(file).size(), 4096);
    }
}

// A spectrum with a resonance at 100 kHz (10 Ohm) and an antiresonance at
// 110 kHz, and the spot point of 1 nF at 1 kHz, as the window saves it.
void SaveSpectrum(const QString& path, bool withSpot) {
    TFastGraph g;
    if (withSpot) {
        // Series 1 holds the impedance in Ohm and series 2 the phase in degrees, both over kHz. 1
        // nF at 1 kHz has 1 / (2 pi * 1000 * 1e-9) = 159154.943 Ohm.
        g.AddPoint(1, 1, 159154.943);
        g.AddPoint(2, 1, -89);
    }
    const std::pair<double, double> points[] = {{90, 400}, {100, 10}, {105, 300}, {110, 9000}, {120, 500}};
    for (const auto& [x, y] : points) {
        g.AddPoint(1, x, y);
        g.AddPoint(2, x, -80);
    }
    // The spot point at 1 kHz lies outside this range, and evaluate still has to find it for the
    // capacitance.
    g.XAxis.Min = 50; // saved zoomed to the mode, as evaluated in the window
    g.XAxis.Max = 200;
    g.SaveToFile(path);
}

TEST_F(Cli, EvaluatePrintsTheWindowsResults) {
    SaveSpectrum(Path("spectrum.dia"));
    ASSERT_EQ(Run({"evaluate", Path("spectrum.dia")}), kCliOk) << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(o["fmin_kHz"].toDouble(), 100);
    EXPECT_EQ(o["fmax_kHz"].toDouble(), 110);
    EXPECT_EQ(o["zmin_ohm"].toDouble(), 10);
    EXPECT_EQ(o["mode"].toString(), "kt");
    // From the two frequencies: the root of 1 - (100 / 110)^2 = 0.17355 is 0.4166.
    EXPECT_NEAR(o["keff_percent"].toDouble(), 41.66, 0.005);
    // For the mode kt: with pi/2 * 100/110 = 1.4280 and tan(pi/2 * 10/110) = 0.14378 the product
    // is 0.2053, and its root is 0.4531.
    EXPECT_NEAR(o["kmode_percent"].toDouble(), 45.31, 0.005);
    // Slightly more than 1 nF because the phase is -89 degrees and not -90: 1 / sin(89 degrees) =
    // 1.000152. The loss factor below comes from the same angle, 1 / tan(89 degrees) = 0.017455.
    EXPECT_NEAR(o["c_nF"].toDouble(), 1.000152, 5e-7);
    EXPECT_NEAR(o["tan_delta_e4"].toDouble(), 174.55, 0.005);
    // With exactly 1 nF the value is 1 / (2 pi * 1e5 * 10 * 1e-9 * 0.17355) = 917; a larger C
    // lowers it in proportion.
    EXPECT_NEAR(o["qmech"].toDouble(), 917 / 1.000152, 0.5); // Q(mech) with the measured C
    EXPECT_FALSE(o.contains("eps_rel"));

    ASSERT_EQ(Run({"evaluate", Path("spectrum.dia"), "--mode", "kp", "--distance", "1", "--area", "78.54"}),
              kCliOk);
    const QJsonObject kp = QJsonDocument::fromJson(out_.toUtf8()).object();
    // The planar formula works on the relative distance x = (110 - 100) / 100 = 0.1: 2.51 * x -
    // x^2 = 0.241, whose root is 0.4909.
    EXPECT_NEAR(kp["kmode_percent"].toDouble(), 49.09, 0.005);
    // The permittivity is C * distance / (field constant * area): 1.000152e-9 * 1e-3 / (8.85e-12 *
    // 78.54e-6) = 1438.9. The tolerance is narrow enough to notice the constant's next digits, as
    // 8.854e-12 gives about 1438.3.
    EXPECT_NEAR(kp["eps_rel"].toDouble(), 1438.9, 0.1);

    // a narrower window: the maximum at 110 kHz is left out
    ASSERT_EQ(Run({"evaluate", Path("spectrum.dia"), "--from", "95", "--to", "108"}), kCliOk);
    const QJsonObject narrow = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(narrow["fmax_kHz"].toDouble(), 105);
}

TEST_F(Cli, EvaluateRefusals) {
    SaveSpectrum(Path("spectrum.dia"));
    SaveSpectrum(Path("nospot.dia"), false);
    TFastGraph empty;
    empty.SaveToFile(Path("empty.dia"));
    // antiresonance at four times the resonance: the planar formula has no value there
    TFastGraph wide;
    // The first entry names its type, from which the type of the whole list follows; the others
    // can then be plain braces.
    for (const auto& [x, y] : {std::pair{90.0, 400.0}, {100.0, 10.0}, {200.0, 300.0}, {400.0, 9000.0}})
        wide.AddPoint(1, x, y), wide.AddPoint(2, x, -80);
    // The range has to take in the antiresonance at 400 kHz. Then x = (400 - 100) / 100 = 3, and
    // 2.51 * 3 - 9 = -1.47 has no real root, which the case with --mode kp relies on.
    wide.XAxis.Min = 50;
    wide.XAxis.Max = 500;
    wide.SaveToFile(Path("wide.dia"));
    struct Case {
        QStringList args;
        int status;
        QString message;
    };
    // Between 85 and 102 kHz lie 90 kHz with 400 Ohm and 100 kHz with 10 Ohm, so the maximum comes
    // at a lower frequency than the minimum and is refused. Between 300 and 400 kHz the spectrum
    // has no point at all. Wrong arguments end with kCliUsage, data that cannot be evaluated with
    // kCliFailed.
    const Case cases[] = {
        {{"evaluate", Path("empty.dia")}, kCliFailed, "No Data!"},
        {{"evaluate", Path("spectrum.dia"), "--from", "85", "--to", "102"},
         kCliFailed,
         "Max|Z| must be higher than Min|Z|!"},
        // the spot reading takes no part in the search: only 90 kHz lies inside
        {{"evaluate", Path("spectrum.dia"), "--from", "0.5", "--to", "95"},
         kCliFailed,
         "Minimum = Maximum is not valid!"},
        {{"evaluate", Path("spectrum.dia"), "--from", "300", "--to", "400"}, kCliFailed, "inside the window"},
        {{"evaluate", Path("spectrum.dia"), "--mode", "k32"}, kCliUsage, "--mode takes"},
        {{"evaluate", Path("spectrum.dia"), "--from", "1,5"}, kCliUsage, "needs a number"},
        {{"evaluate", Path("spectrum.dia"), "--area", "5"}, kCliUsage, "go together"},
        {{"evaluate", Path("missing.dia")}, kCliFailed, "missing.dia"},
        {{"evaluate", Path("wide.dia"), "--mode", "kp"}, kCliFailed, "no real value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err_.contains(c.message)) << err_.toStdString();
        // A refusal prints no partial result, whether the arguments or the data caused it.
        EXPECT_TRUE(out_.isEmpty());
    }
    // without a spot point there is no C, so Q(mech) is 0
    ASSERT_EQ(Run({"evaluate", Path("nospot.dia")}), kCliOk);
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_FALSE(o.contains("c_nF"));
    EXPECT_EQ(o["qmech"].toDouble(), 0);
}

} // namespace
