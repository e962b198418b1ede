// quarvex-cli with data tables: totext and fromtext, and info, export and
// evaluate reading a data table as they read a diagram.
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "tests/cli/clirun.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class CliTable : public CliFixture {
  protected:
    // A resonance at 100 kHz and an antiresonance at 110 kHz, the spot point
    // of 1 nF at 1 kHz, saved zoomed to 50 .. 200 kHz as the window saves it.
    void SetUp() override {
        TFastGraph g;
        g.Title = "Disc 7";
        g.YAxis.Title = "|Z| [Ohm]";
        g.Y2Axis.Title = QString::fromUtf8("theta [°]");
        g.AddPoint(1, 1, 159154.943);
        g.AddPoint(2, 1, -89);
        const std::pair<double, double> points[] = {
            {90, 400}, {100, 10}, {105, 300}, {110, 9000}, {120, 500}};
        for (const auto& [x, y] : points) {
            g.AddPoint(1, x, y);
            g.AddPoint(2, x, -80);
            g.AddPoint(3, x, y);
            g.AddPoint(4, x, -80);
        }
        g.AddPoint(3, 1, 159154.943);
        g.AddPoint(4, 1, -89);
        g.SortSeries(3);
        g.SortSeries(4);
        g.XAxis.Min = 50;
        g.XAxis.Max = 200;
        g.SaveToFile(Path("s.dia"));
    }

    QJsonObject Json() const { return QJsonDocument::fromJson(out_.toUtf8()).object(); }
};

TEST_F(CliTable, ToTextWritesTheHeaderAndEveryPoint) {
    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("s.txt"), "--operator", "A. Smith", "--notes", "lot: 4"}),
              kCliOk)
        << err_.toStdString();
    const QStringList lines = ReadTextLines(Path("s.txt"));
    ASSERT_EQ(lines.size(), 20 + 6);
    EXPECT_TRUE(lines[0].endsWith(" by A. Smith"));
    EXPECT_EQ(lines.filter("Sample Name").value(0).section(": ", 1), "Disc 7"); // the diagram's title
    EXPECT_EQ(lines.filter("Notes").value(0).section(": ", 1), "lot: 4");
    EXPECT_TRUE(lines[19].contains("|Z| [Ohm]"));
    EXPECT_TRUE(lines[20].startsWith(" 1.0000000E+0000"));
    EXPECT_TRUE(lines[22].startsWith(" 1.0000000E+0002"));

    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("v.txt"), "--visible", "--sample", "other"}), kCliOk);
    const QStringList visible = ReadTextLines(Path("v.txt"));
    EXPECT_EQ(visible.size(), 20 + 5); // the spot point at 1 kHz lies outside 50 .. 200
    EXPECT_EQ(visible.filter("Sample Name").value(0).section(": ", 1), "other");
}

// Line breaks in the texts given become blanks: the table reads back.
TEST_F(CliTable, LineBreaksInHeaderTextsBecomeBlanks) {
    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("n.txt"), "--notes", "a\nb", "--sample", "S\r\n7",
                   "--operator", "A.\rSmith", "--material", "PZT\n"}),
              kCliOk)
        << err_.toStdString();
    const QStringList lines = ReadTextLines(Path("n.txt"));
    ASSERT_EQ(lines.size(), 20 + 6);
    EXPECT_TRUE(lines[0].endsWith(" by A. Smith")) << lines[0].toStdString();
    EXPECT_EQ(lines[2], "Material              : PZT ");
    EXPECT_EQ(lines[3], "Sample Name           : S  7");
    EXPECT_EQ(lines[4], "Notes                 : a b");
    ASSERT_EQ(Run({"info", Path("n.txt")}), kCliOk) << err_.toStdString();
    EXPECT_EQ(Json()["title"].toString(), "S  7");
    ASSERT_EQ(Run({"fromtext", Path("n.txt"), Path("n.dia")}), kCliOk) << err_.toStdString();
}

// A table read back into a diagram and written again gives the same table
// (the date and time aside).
TEST_F(CliTable, FromTextRoundTrips) {
    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("a.txt"), "--operator", "B"}), kCliOk);
    ASSERT_EQ(Run({"fromtext", Path("a.txt"), Path("b.dia")}), kCliOk) << err_.toStdString();
    TFastGraph g;
    g.LoadFromFile(Path("b.dia"));
    EXPECT_EQ(g.Title, "Disc 7");
    EXPECT_EQ(g.Series[3].Points.Count(), 6);
    EXPECT_EQ(g.XAxis.Min, 1); // the table's extents
    EXPECT_EQ(g.XAxis.Max, 120);
    ASSERT_EQ(Run({"totext", Path("b.dia"), Path("c.txt"), "--operator", "B"}), kCliOk);
    const QStringList a = ReadTextLines(Path("a.txt")), c = ReadTextLines(Path("c.txt"));
    EXPECT_EQ(a.mid(1), c.mid(1));
}

TEST_F(CliTable, EvaluateAndInfoAndExportReadDataTables) {
    ASSERT_EQ(Run({"evaluate", Path("s.dia")}), kCliOk) << err_.toStdString();
    const QJsonObject fromDiagram = Json();
    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("s.txt")}), kCliOk);
    ASSERT_EQ(Run({"evaluate", Path("s.txt"), "--from", "50", "--to", "200"}), kCliOk) << err_.toStdString();
    // the same results; the table keeps eight significant digits
    const QJsonObject fromTable = Json();
    EXPECT_EQ(fromTable.keys(), fromDiagram.keys());
    for (const QString& key : fromDiagram.keys()) {
        if (!fromDiagram[key].isDouble()) continue;
        EXPECT_NEAR(fromTable[key].toDouble(), fromDiagram[key].toDouble(),
                    1e-7 * std::abs(fromDiagram[key].toDouble()))
            << key.toStdString();
    }
    EXPECT_EQ(fromTable["fmin_kHz"].toDouble(), 100);
    EXPECT_EQ(fromTable["mode"].toString(), "kt");

    ASSERT_EQ(Run({"info", Path("s.txt")}), kCliOk);
    EXPECT_EQ(Json()["title"].toString(), "Disc 7");

    ASSERT_EQ(Run({"export", Path("s.txt"), Path("s.bmp"), "--size", "320x200"}), kCliOk)
        << err_.toStdString();
    EXPECT_EQ(QImage(Path("s.bmp")).size(), QSize(320, 200));
}

// A row that is no three numbers, also one with a number beyond the range
// of double, is refused naming its line.
TEST_F(CliTable, ADamagedTableIsAnError) {
    ASSERT_EQ(Run({"totext", Path("s.dia"), Path("d.txt")}), kCliOk);
    const QStringList written = ReadTextLines(Path("d.txt"));
    for (const QString row :
         {"1,5\t2\t3", "1e400\t2\t3", " 1.0000000E+0002\t 9.9999999E+0308\t-8.0000000E+0001",
          "1\t2\t-1.7976931348623159e308"}) {
        QStringList lines = written;
        lines[22] = row;
        WriteTextLines(Path("d.txt"), lines);
        for (const QString command : {"evaluate", "info", "fromtext"}) {
            QStringList args{command, Path("d.txt")};
            if (command == QStringLiteral("fromtext")) args << Path("d.dia");
            EXPECT_EQ(Run(args), kCliFailed) << command.toStdString() << " " << row.toStdString();
            EXPECT_TRUE(err_.contains("line 23")) << err_.toStdString();
            EXPECT_TRUE(out_.isEmpty());
        }
    }
    EXPECT_FALSE(QFile::exists(Path("d.dia")));
    EXPECT_EQ(Run({"totext", Path("s.dia")}), kCliUsage);
    EXPECT_EQ(Run({"totext", Path("s.dia"), Path("x.txt"), "--colour", "red"}), kCliUsage);
    EXPECT_EQ(Run({"fromtext", Path("d.txt")}), kCliUsage);
}

} // namespace
