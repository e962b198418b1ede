// quarvex-cli results ... against each back end: import of the program's own
// files, searches and their outputs, two programs writing at once.
#include "backends.h"

#include "base/fieldnumber.h"
#include "base/misc.h"
#include "base/textfile.h"
#include "chart/chartmodel.h"
#include "cli/clicommands.h"
#include "evaluation/spot.h"
#include "quality/sampletype.h"
#include "records/datatable.h"
#include "results/resultsdb.h"
#include "tests/cli/clirun.h"

#include "records/datatablefile.h"
#include "results/resultscsv.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gmock/gmock.h>
#include <set>

namespace {

// A data table as the window saves it: header with results, rows around a resonance.
DataTableHeader Header(const QString& sample) {
    DataTableHeader h;
    h.Date = "14.03.2026";
    h.Time = "09:26:53";
    h.Operator = "Zoë O'Neil; \"QA\"";
    h.Material = "PZT-A";
    h.SampleName = sample;
    h.Notes = "'); DROP TABLE records; --";
    h.Geometry = "disc";
    h.DistanceMM = "1.000";
    h.AreaMM2 = "78.540";
    h.SpotKHz = "1.000";
    h.Capacity = "1.2346";
    h.LossTangent = "143.25";
    h.Permittivity = "1776.3";
    h.FMin = "2031.125";
    h.FMax = "2280.500";
    h.KEff = "45.68";
    h.ModeName = "kt  ";
    h.KMode = "48.90";
    h.QMech = "81";
    h.YTitle = "|Z| [Ohm]";
    h.Y2Title = "theta [°]";
    return h;
}

std::vector<DataTableRow> Rows(double shift) {
    std::vector<DataTableRow> rows;
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{
             {1800, 400}, {2000, 10 + shift}, {2100, 300}, {2280, 9000}, {2500, 500}})
        rows.push_back({x, z, -80});
    return rows;
}

// Written as WriteTextLines writes it, without its wait for the disk: the
// two-writer test makes 2000 of them.
void WriteTable(const QString& path, const DataTableHeader& header, double shift = 0) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1252(DataTableLines(header, Rows(shift)).join("\r\n") + "\r\n"));
}

void WriteTable(const QString& path, const QString& sample, double shift = 0) {
    WriteTable(path, Header(sample), shift);
}

class ResultsCli : public testing::TestWithParam<Backend> {
  protected:
    // The program folder's catalogue holds the types the tests name, with
    // nothing to judge (nominal 0).
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(AppDir()));
        const auto unjudged = [](const QString& name) {
            return SampleType{name, "0", "0", "0", "0", "0", "0", ""};
        };
        WriteTextLines(AppDir() + "/QC.txt", CatalogueLines({unjudged("PZT-A"), unjudged("PZT-B")}));
        qputenv("QUARVEX_APPDIR", AppDir().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("QUARVEX_APPDIR"); }
    QString AppDir() const { return test.Folder() + "/app"; }
    int Run(QStringList args) {
        out_.clear();
        err_.clear();
        QTextStream out(&out_), err(&err_);
        const int status = RunCli(args << "--db" << test.Url(), out, err);
        out.flush();
        err.flush();
        return status;
    }
    QString Path(const QString& name) const { return test.Folder() + "/" + name; }
    QJsonArray Query(const QStringList& filters = {}) {
        EXPECT_EQ(Run(QStringList{"results", "query", "--json"} + filters), kCliOk) << err_.toStdString();
        return QJsonDocument::fromJson(out_.toUtf8()).array();
    }

    TestDatabase test{GetParam()};
    QString out_, err_;
};

INSTANTIATE_TEST_SUITE_P(Backends, ResultsCli, testing::ValuesIn(TestBackends()), BackendName);

// A number of quarvex-cli evaluate as a record keeps it: with the decimals
// the window's label shows (|Z|min: a data table's eight digits).
QJsonValue AsStored(const std::string& key, const QJsonValue& v) {
    if (!v.isDouble()) return v;
    const std::map<std::string, int> decimals{{"fmin_kHz", 3},      {"fmax_kHz", 3}, {"keff_percent", 2},
                                              {"kmode_percent", 2}, {"qmech", 0},    {"c_nF", 6},
                                              {"tan_delta_e4", 0},  {"spot_kHz", 3}};
    if (key == "zmin_ohm") return FieldReal(TableNumber(v.toDouble()));
    return FieldReal(FormatFixed(1, decimals.at(key), v.toDouble()));
}

TEST_P(ResultsCli, ImportKeepsEveryValueOfTheProgramsFilesOnce) {
    WriteTable(Path("disc1.txt"), "disc 1 – Ørsted");
    ChartModel chart;
    chart.Title = "disc 2";
    for (const DataTableRow& r : Rows(0)) {
        chart.AddPoint(1, r.X, r.A);
        chart.AddPoint(2, r.X, r.B);
    }
    chart.XAxis.Min = 1700;
    chart.XAxis.Max = 2600;
    chart.SaveToFile(Path("disc2.dia"));

    ASSERT_EQ(Run({"results", "import", Path("disc1.txt"), Path("disc2.dia")}), kCliOk) << err_.toStdString();
    EXPECT_EQ(out_, "2 imported, 0 there already, 0 skipped\n");
    ASSERT_EQ(Run({"results", "import", Path("disc2.dia"), Path("disc1.txt")}), kCliOk);
    EXPECT_EQ(out_, "0 imported, 2 there already, 0 skipped\n");

    const QJsonArray all = Query();
    ASSERT_EQ(all.size(), 2);
    const QJsonObject table = all[0].toObject()["sample"] == "disc 2" ? all[1].toObject() : all[0].toObject();
    const QJsonObject diagram =
        all[0].toObject()["sample"] == "disc 2" ? all[0].toObject() : all[1].toObject();
    const DataTableHeader h = Header("disc 1 – Ørsted");
    EXPECT_EQ(table["sample"], h.SampleName);
    EXPECT_EQ(table["operator"], h.Operator);
    EXPECT_EQ(table["notes"], h.Notes);
    EXPECT_EQ(table["material"], h.Material);
    EXPECT_EQ(table["shape"], h.Geometry);
    EXPECT_EQ(table["mode"], "kt");
    const std::vector<std::pair<const char*, double>> numbers{
        {"distance_mm", 1},       {"area_mm2", 78.54},     {"spot_kHz", 1},        {"c_nF", 1.2346},
        {"tan_delta_e4", 143.25}, {"eps_rel", 1776.3},     {"fmin_kHz", 2031.125}, {"fmax_kHz", 2280.5},
        {"keff_percent", 45.68},  {"kmode_percent", 48.9}, {"qmech", 81}};
    for (const auto& [key, value] : numbers)
        EXPECT_EQ(table[key].toDouble(), value) << key;
    EXPECT_EQ(table["zmin_ohm"].toDouble(), 10); // not in the header: evaluated
    EXPECT_TRUE(table["verdict_keff"].isNull());
    EXPECT_TRUE(table["c_nominal_nF"].isNull());
    // the diagram's results as quarvex-cli evaluate gives them, with the
    // decimals the window shows (|Z|min: a data table's eight digits)
    QString evaluated;
    {
        QTextStream out(&evaluated), err(&err_);
        ASSERT_EQ(RunCli({"evaluate", Path("disc2.dia")}, out, err), kCliOk);
    }
    const QJsonObject e = QJsonDocument::fromJson(evaluated.toUtf8()).object();
    for (const char* key : {"fmin_kHz", "fmax_kHz", "zmin_ohm", "keff_percent", "kmode_percent"})
        EXPECT_EQ(diagram[key], AsStored(key, e[key])) << key;
    // without a spot point there is no capacitance: evaluate's Q(mech) 0
    // ("cannot be computed") is a missing value in the record
    EXPECT_EQ(e["qmech"].toDouble(-1), 0);
    EXPECT_TRUE(diagram["qmech"].isNull());

    // the diagram comes back byte for byte
    ASSERT_EQ(Run({"results", "open", diagram["id"].toString(), Path("back.dia")}), kCliOk)
        << err_.toStdString();
    EXPECT_EQ(ReadFileBytes(Path("back.dia")), ReadFileBytes(Path("disc2.dia")));
    // a .txt name gives a data table: the record's sample and results as the
    // window's labels show them, the spectrum's rows, a date any locale reads
    ASSERT_EQ(Run({"results", "open", table["id"].toString(), Path("back.txt")}), kCliOk)
        << err_.toStdString();
    const DataTableText back = ReadDataTableFile(Path("back.txt"));
    EXPECT_FALSE(back.BadLine);
    EXPECT_EQ(back.Rows.size(), Rows(0).size());
    EXPECT_EQ(back.Header.SampleName, h.SampleName);
    EXPECT_EQ(back.Header.Operator, h.Operator);
    EXPECT_EQ(back.Header.Capacity, "1.234600");
    EXPECT_EQ(back.Header.LossTangent, "143");
    EXPECT_EQ(back.Header.KEff, "45.68");
    EXPECT_EQ(back.Header.Date, "2026-03-14");
    EXPECT_EQ(back.Header.Time, "09:26:53");
}

// A table's Q(mech) as its header holds it; 0, or none with no capacitance
// to compute it from, is stored as missing.
TEST_P(ResultsCli, AQMechThatCannotBeComputedIsStoredAsMissing) {
    const struct {
        const char* sample;
        const char* qMech;
        const char* capacity;
        std::optional<double> stored;
    } cases[] = {
        {"QA given", "81", "1.2346", 81.0},
        {"QB zero", "0", "1.2346", std::nullopt},
        {"QC zero without C", "0", "", std::nullopt},
        {"QD none without C", "", "", std::nullopt}, // evaluated: no capacitance, 0
    };
    QStringList files;
    for (const auto& c : cases) {
        DataTableHeader h = Header(c.sample);
        h.QMech = c.qMech;
        h.Capacity = c.capacity;
        files << Path(QString("q%1.txt").arg(files.size()));
        ASSERT_NO_FATAL_FAILURE(WriteTable(files.back(), h));
    }
    ASSERT_EQ(Run(QStringList{"results", "import"} + files), kCliOk) << err_.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const QJsonArray found = Query({"--sample", c.sample});
        ASSERT_EQ(found.size(), 1);
        const QJsonValue q = found[0].toObject()["qmech"];
        if (c.stored)
            EXPECT_EQ(q.toDouble(), *c.stored);
        else
            EXPECT_TRUE(q.isNull()) << q.toDouble();
    }
    // the statistics count the one Q(mech) there is
    ASSERT_EQ(Run({"results", "stats", "--quantity", "qm", "--json"}), kCliOk) << err_.toStdString();
    const QJsonObject stats = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(stats["n"].toInt(), 1);
    EXPECT_EQ(stats["mean"].toDouble(), 81);
}

// A spectrum over the analyzer's whole range: |Z| falls all the way, so the
// resonance search is refused, but the spot point gives C and tan delta, as
// the window shows them on opening it.
TEST_P(ResultsCli, ASpectrumWithoutAResonanceKeepsItsSpotValues) {
    ChartModel chart;
    chart.Title = "whole range";
    for (const double kHz : {0.5, 1.0, 10.0, 100.0, 1000.0}) {
        chart.AddPoint(1, kHz, 2e5 / kHz);
        chart.AddPoint(2, kHz, -89.2);
    }
    chart.XAxis.Min = 0.5;
    chart.XAxis.Max = 1000;
    chart.SaveToFile(Path("whole.dia"));
    {
        QString ignored;
        QTextStream out(&ignored), err(&err_);
        ASSERT_EQ(RunCli({"evaluate", Path("whole.dia")}, out, err), kCliFailed);
    }
    ASSERT_EQ(Run({"results", "add", Path("whole.dia")}), kCliOk) << err_.toStdString();
    const QJsonArray found = Query();
    ASSERT_EQ(found.size(), 1);
    const QJsonObject r = found[0].toObject();
    const SpotValues spot = SpotFromImpedance(2e5, -89.2, 1);
    // as the window shows them: C with 6 decimals, tan delta with none
    EXPECT_EQ(r["c_nF"].toDouble(), FieldReal(FormatFixed(1, 6, spot.CapacitanceNF)));
    EXPECT_EQ(r["tan_delta_e4"].toDouble(), FieldReal(FormatFixed(1, 0, spot.LossTangentE4)));
    EXPECT_EQ(r["spot_kHz"].toDouble(), 1);
    for (const char* key : {"fmin_kHz", "fmax_kHz", "zmin_ohm", "keff_percent", "kmode_percent", "qmech"})
        EXPECT_TRUE(r[key].isNull()) << key;
}

TEST_P(ResultsCli, ADamagedFileIsNamedWithItsLineAndSkipped) {
    WriteTable(Path("good.txt"), "good");
    QStringList lines = DataTableLines(Header("bad"), Rows(1));
    lines[22] = "2000 12,5 x";
    WriteTextLines(Path("bad.txt"), lines);
    QFile::copy(Path("good.txt"), Path("good-copy.txt"));
    // no rows: a table cut short in its header, a text of something else
    WriteTextLines(Path("cut.txt"), DataTableLines(Header("cut"), Rows(1)).mid(0, 5));
    WriteTextLines(Path("notes.txt"), {"bad"});
    ASSERT_EQ(Run({"results", "import", Path("bad.txt"), Path("good.txt"), Path("missing.dia"),
                   Path("cut.txt"), Path("notes.txt")}),
              kCliFailed);
    const std::string err = err_.toStdString();
    for (const std::string& expected :
         {"line 23 of " + Path("bad.txt").toStdString(), Path("missing.dia").toStdString(),
          Path("cut.txt").toStdString() + ": no rows: the file ends at line 5",
          Path("notes.txt").toStdString() + ": no rows: the file ends at line 1"})
        EXPECT_THAT(err, testing::HasSubstr(expected));
    EXPECT_EQ(out_, "1 imported, 0 there already, 4 skipped\n");
    ASSERT_EQ(Run({"results", "import", Path("good-copy.txt")}), kCliOk); // same content: one record
    EXPECT_EQ(Query().size(), 1);
}

TEST_P(ResultsCli, AddQueryStatsAndExport) {
    const std::vector<std::tuple<const char*, const char*, double>> samples{
        {"A-1", "PZT-A", 0}, {"A-2", "PZT-A", 2}, {"B-1", "PZT-B", 4}};
    for (const auto& [name, type, shift] : samples) {
        DataTableHeader h = Header(name);
        h.Time = QString("09:26:%1").arg(10 + shift); // measured one after the other
        WriteTable(Path(QString(name) + ".txt"), h, shift);
        ASSERT_EQ(Run({"results", "add", Path(QString(name) + ".txt"), "--type", type, "--operator", "ann"}),
                  kCliOk)
            << err_.toStdString();
        EXPECT_EQ(out_.trimmed().size(), 36); // the record's id
    }
    const QJsonArray a = Query({"--type", "PZT-A", "--operator", "ann", "--since", "2000-01-01"});
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].toObject()["sample"], "A-2"); // newest first
    EXPECT_EQ(a[0].toObject()["type"], "PZT-A");
    EXPECT_EQ(Query({"--sample", "B-"}).size(), 1);
    EXPECT_EQ(Query({"--until", "2000-01-01"}).size(), 0);
    EXPECT_EQ(Query({"--verdict", "OK"}).size(), 0); // nothing judged

    ASSERT_EQ(Run({"results", "stats", "--type", "PZT-A", "--quantity", "keff", "--json"}), kCliOk);
    const QJsonObject s = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(s["n"].toInt(), 2);
    EXPECT_DOUBLE_EQ(s["mean"].toDouble(), 45.68);
    EXPECT_TRUE(s["cp"].isNull()); // no tolerance
    ASSERT_EQ(Run({"results", "stats", "--quantity", "zmin"}), kCliUsage);
    EXPECT_THAT(err_.toStdString(), testing::HasSubstr("--quantity takes keff, c, tand"));

    ASSERT_EQ(Run({"results", "query", "--csv", "--type", "PZT-B"}), kCliOk);
    QStringList rows = out_.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("id,time,station,operator,"));
    EXPECT_THAT(rows[1].toStdString(), testing::HasSubstr(",PZT-B,"));
    EXPECT_THAT(rows[1].toStdString(), testing::HasSubstr(",45.68,"));

    ASSERT_EQ(Run({"results", "export", "--csv", Path("all.csv"), "--verdict", "DEFECT"}), kCliOk);
    EXPECT_EQ(ReadFileBytes(Path("all.csv")).count("\r\n"), 1); // the header only
    ASSERT_EQ(Run({"results", "export", "--csv", Path("all.csv")}), kCliOk);
    const QString csv = QString::fromUtf8(ReadFileBytes(Path("all.csv")));
    EXPECT_EQ(csv.count("\r\n"), 4);
    EXPECT_TRUE(csv.contains("\"Zoë O'Neil; \"\"QA\"\"\"") == false); // --operator replaced it
    EXPECT_TRUE(csv.contains(",ann,"));
}

// Cp, Cpk and the share out of tolerance against the type's tolerance as the
// catalogue holds it now (the Results page's), not the one stored with a
// record; none without a type, for a type the catalogue lacks, or when the
// values do not spread.
TEST_P(ResultsCli, CapabilityIsJudgedAgainstTheCataloguesTypeNow) {
    const auto catalogue = [&](const char* keffTolerance) {
        WriteTextLines(AppDir() + "/QC.txt",
                       CatalogueLines({{"PZT-A", "0", "0", "0", "0", "47", keffTolerance, ""},
                                       {"PZT-B", "0", "0", "0", "0", "47", "2.5", ""}}));
    };
    catalogue("5"); // the records are stored with 47 +- 5
    const std::vector<std::tuple<const char*, const char*, const char*>> samples{{"A-1", "PZT-A", "45.00"},
                                                                                 {"A-2", "PZT-A", "47.50"},
                                                                                 {"A-3", "PZT-A", "50.50"},
                                                                                 {"B-1", "PZT-B", "46.00"},
                                                                                 {"B-2", "PZT-B", "46.00"}};
    for (const auto& [name, type, keff] : samples) {
        DataTableHeader h = Header(name);
        h.KEff = keff;
        WriteTable(Path(QString(name) + ".txt"), h);
        ASSERT_EQ(Run({"results", "add", Path(QString(name) + ".txt"), "--type", type}), kCliOk)
            << err_.toStdString();
    }
    catalogue("2.5"); // the catalogue now: 47 +- 2.5
    const double mean = (45 + 47.5 + 50.5) / 3;
    const double sd =
        std::sqrt((std::pow(45 - mean, 2) + std::pow(47.5 - mean, 2) + std::pow(50.5 - mean, 2)) / 2);
    const QJsonValue none;
    const struct {
        const char* name;
        QStringList filter;
        QJsonValue cp, cpk, out;
        const char* message; // on standard error
    } cases[] = {
        {"the catalogue's tolerance",
         {"--type", "PZT-A"},
         5 / (6 * sd),
         std::min(49.5 - mean, mean - 44.5) / (3 * sd),
         1.0 / 3,
         ""}, // 50.5 lies out
        {"no type", {}, none, none, none, ""},
        {"a type the catalogue lacks", {"--type", "PZT-Z"}, none, none, none, "holds no type \"PZT-Z\""},
        {"equal values", {"--type", "PZT-B"}, none, none, 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(QStringList{"results", "stats", "--quantity", "keff", "--json"} + c.filter), kCliOk)
            << err_.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
        for (const auto& [key, want] : {std::pair{"cp", c.cp}, {"cpk", c.cpk}, {"out_of_tolerance", c.out}}) {
            SCOPED_TRACE(key);
            ASSERT_EQ(o[key].isNull(), want.isNull());
            if (!want.isNull()) EXPECT_NEAR(o[key].toDouble(), want.toDouble(), 1e-9);
        }
        EXPECT_THAT(err_.toStdString(), testing::HasSubstr(c.message));
    }
}

// The table's date as the window wrote it on any desktop, by import and add
// alike; one that cannot be read is named, and the file's time is taken.
TEST_P(ResultsCli, TheMeasurementTimeComesFromTheTablesDate) {
    const QDateTime when(QDate(2026, 12, 18), QTime(9, 26, 53));
    const QDateTime fileTime(QDate(2025, 1, 2), QTime(3, 4, 5));
    const struct {
        const char* name;
        const char* date;
        const char* time;
        QDateTime want;
    } cases[] = {
        {"de", "18.12.26", "09:26:53 MEZ", when},  {"us", "12/18/26", "9:26:53 AM UTC", when},
        {"iso", "2026-12-18", "09:26:53", when},   {"c", "18 Dec 2026", "09:26:53 UTC", when},
        {"none", "gestern", "09:26:53", fileTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataTableHeader h = Header(c.name);
        h.Date = c.date;
        h.Time = c.time;
        for (const char* how : {"import", "add"}) {
            SCOPED_TRACE(how);
            const QString file = Path(QString("%1-%2.txt").arg(c.name, how));
            WriteTable(file, h, how[0] == 'a' ? 1 : 0);
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
            }
            ASSERT_EQ(Run({"results", how, file}), kCliOk) << err_.toStdString();
            if (c.want == fileTime)
                EXPECT_THAT(err_.toStdString(),
                            testing::HasSubstr(file.toStdString() +
                                               ": the date \"gestern 09:26:53\" cannot be read"));
            else
                EXPECT_EQ(err_, "");
        }
        const QJsonArray stored = Query({"--sample", c.name});
        ASSERT_EQ(stored.size(), 2);
        for (const QJsonValue& r : stored)
            EXPECT_EQ(r.toObject()["time"].toString(), RecordLocalTime(c.want.toMSecsSinceEpoch()));
    }
}

// What the results commands write is safe to open and never cut without a
// word: CSV texts a spreadsheet would run as formulas get an apostrophe, a
// standard output that cannot be written fails the command with the
// system's reason, a limit past what a query prints is refused.
TEST_P(ResultsCli, OutputIsSafeAndWhole) {
    DataTableHeader h = Header("=HYPERLINK(\"http://x\",\"y\")");
    h.Operator = "@ann";
    WriteTable(Path("f.txt"), h);
    ASSERT_EQ(Run({"results", "add", Path("f.txt"), "--notes", "-1+2", "--material", "+PZT"}), kCliOk)
        << err_.toStdString();
    ASSERT_EQ(Run({"results", "export", "--csv", Path("out.csv")}), kCliOk) << err_.toStdString();
    const QString csv = QString::fromUtf8(ReadFileBytes(Path("out.csv")));
    for (const char* cell : {",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",", ",'@ann,", ",'-1+2", ",'+PZT,"})
        EXPECT_TRUE(csv.contains(QString::fromUtf8(cell))) << cell << "\n" << csv.toStdString();
    EXPECT_TRUE(csv.contains(",45.68,")); // numbers stay numbers
    ASSERT_EQ(Run({"results", "query", "--csv"}), kCliOk);
    EXPECT_TRUE(out_.contains(",'@ann,")) << out_.toStdString();

    for (const QStringList& command :
         {QStringList{"results", "query", "--json"}, QStringList{"results", "stats", "--quantity", "keff"}}) {
        QProcess cli;
        cli.setStandardOutputFile("/dev/full");
        cli.start(QUARVEX_CLI, command + QStringList{"--db", test.Url()});
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), kCliFailed) << command.join(' ').toStdString();
        EXPECT_THAT(cli.readAllStandardError().toStdString(),
                    testing::HasSubstr("standard output: No space left on device"));
    }

    ASSERT_EQ(Run({"results", "query", "--limit", "3000000000"}), kCliUsage);
    EXPECT_THAT(err_.toStdString(), testing::HasSubstr("--limit needs a whole number from 0 to 1000000"));
}

// Only finite numbers are stored: a damaged file whose spot reading gives
// C = -inf is refused by add and skipped by import, naming file and field;
// a stored text's control characters are shown escaped in the plain listing.
TEST_P(ResultsCli, NonFiniteValuesAreRefusedAndControlCharactersShownEscaped) {
    DataTableHeader h = Header("damaged");
    h.Capacity = h.LossTangent = h.Permittivity = "---"; // computed from the spot row
    std::vector<DataTableRow> rows = Rows(0);
    rows.insert(rows.begin(), DataTableRow{1, 1e-305, 1e-15}); // a reactance near nothing
    const QString damaged = Path("damaged.txt");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToWin1252(DataTableLines(h, rows).join("\r\n") + "\r\n"));
    }
    WriteTable(Path("good.txt"), "good");
    ASSERT_EQ(Run({"results", "add", damaged}), kCliFailed);
    EXPECT_THAT(err_.toStdString(),
                testing::HasSubstr(damaged.toStdString() + ": the c_nF value -inf is not a finite number"));
    ASSERT_EQ(Run({"results", "import", damaged, Path("good.txt")}), kCliFailed);
    EXPECT_EQ(out_, "1 imported, 0 there already, 1 skipped\n");
    EXPECT_THAT(err_.toStdString(),
                testing::HasSubstr("the c_nF value -inf is not a finite number; skipped"));
    const QJsonArray stored = Query();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject()["sample"], "good");

    // a record of an older program, with a line break and an escape in its name
    ResultRecord old;
    old.Id = NewRecordId();
    old.TimeMs = 1;
    old.Sample = "two\nlines\x1b[31m";
    ASSERT_TRUE(ResultsDb(test.Location()).Insert(old));
    ASSERT_EQ(Run({"results", "query"}), kCliOk);
    EXPECT_EQ(out_.count('\n'), 2) << out_.toStdString();
    EXPECT_THAT(out_.toStdString(), testing::HasSubstr("two\\nlines\\x1b[31m"));
}

// measure --record: the new spectrum and its evaluation become a record.
TEST_P(ResultsCli, AMeasurementIsRecorded) {
    ASSERT_EQ(Run({"measure", "--connect", "sim0", "--from", "1600", "--to", "2600", "--out", Path("m.dia"),
                   "--record"}),
              kCliOk)
        << err_.toStdString();
    const QString id = out_.trimmed();
    QString evaluated;
    {
        QTextStream out(&evaluated), err(&err_);
        ASSERT_EQ(RunCli({"evaluate", Path("m.dia")}, out, err), kCliOk) << err_.toStdString();
    }
    const QJsonObject e = QJsonDocument::fromJson(evaluated.toUtf8()).object();
    const QJsonArray a = Query();
    ASSERT_EQ(a.size(), 1);
    const QJsonObject r = a[0].toObject();
    EXPECT_EQ(r["id"], id);
    for (const char* key : {"fmin_kHz", "fmax_kHz", "zmin_ohm", "keff_percent", "kmode_percent", "qmech",
                            "c_nF", "tan_delta_e4", "spot_kHz", "mode"})
        EXPECT_EQ(r[key], AsStored(key, e[key])) << key;
    EXPECT_TRUE(r["source"].toString().isEmpty());
    ASSERT_EQ(Run({"results", "open", id, Path("back.dia")}), kCliOk) << err_.toStdString();
    EXPECT_EQ(ReadFileBytes(Path("back.dia")), ReadFileBytes(Path("m.dia")));
}

// measure --record stores the texts given and the analyzer settings the
// measurement ran with; the chart's default title is no sample name.
TEST_P(ResultsCli, AMeasurementsRecordHoldsItsTextsAndSettings) {
    const struct {
        QStringList options;
        QJsonObject expected;
    } cases[] = {
        {{},
         {{"sample", ""},
          {"type", ""},
          {"material", ""},
          {"operator", ""},
          {"notes", ""},
          {"averaging", 1}, // the analyzer's preset: averaging off
          {"osc_level_V", 0.5},
          {"bias_V", 0}}},
        {{"--average", "8", "--sample", "disc 7", "--type", "PZT-A", "--material", "PZT-5H", "--operator",
          "Zoë O'Neil", "--notes", "edge; chipped"},
         {{"sample", "disc 7"},
          {"type", "PZT-A"},
          {"material", "PZT-5H"},
          {"operator", "Zoë O'Neil"},
          {"notes", "edge; chipped"},
          {"averaging", 8},
          {"osc_level_V", 0.5},
          {"bias_V", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        ASSERT_EQ(
            Run(QStringList{"measure", "--connect", "sim0", "--out", Path("m.dia"), "--record"} + c.options),
            kCliOk)
            << err_.toStdString();
        const QString id = out_.trimmed();
        const QJsonArray a = Query();
        const auto r = std::find_if(a.begin(), a.end(), [&](const QJsonValue& v) { return v["id"] == id; });
        ASSERT_NE(r, a.end());
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ((*r)[it.key()], it.value()) << it.key().toStdString();
    }
    // the texts belong to the record
    ASSERT_EQ(Run({"measure", "--connect", "sim0", "--out", Path("n.dia"), "--sample", "disc 8"}), kCliUsage);
    EXPECT_THAT(err_.toStdString(), testing::HasSubstr("--sample is for the record: only with --record"));
    EXPECT_FALSE(QFile::exists(Path("n.dia")));
}

// --type takes the type's tolerances from the catalogue (QC.txt of the
// program folder, or --catalogue) and judges C, tan delta and keff against
// them; a type the catalogue lacks stores nothing.
TEST_P(ResultsCli, ATypesTolerancesAndVerdictsComeFromTheCatalogue) {
    const QString appDir = AppDir();
    const QString other = Path("other QC.txt");
    // the sample: C 1.2346 nF, tan delta 143.25e-4, keff 45.68 %
    WriteTextLines(appDir + "/QC.txt", CatalogueLines({
                                           {"PZT-A", "9", "1", "9", "1", "9", "1", ""}, // the last one counts
                                           {"PZT-B", "1", "0.1", "100", "10", "40", "1", ""},
                                           {"PZT-A", "1,25", "0.1", "150", "30", "47", "2.5", ""},
                                       }));
    WriteTextLines(other, CatalogueLines({{"PZT-C", "1.2", "0.01", "140", "10", "0", "0", ""}}));
    WriteTable(Path("s.txt"), "s");
    const QStringList add{"results", "add", Path("s.txt")};
    const QStringList measure{"measure", "--connect", "sim0", "--out", Path("r.dia"), "--record"};
    const QJsonValue none;
    const struct {
        QStringList args;
        int status;
        QJsonObject expected; // of the record stored
        QString message = {}; // on standard error
    } cases[] = {
        {add + QStringList{"--type", "PZT-A"},
         kCliOk,
         {{"type", "PZT-A"},
          {"c_nominal_nF", 1.25},
          {"c_tolerance_nF", 0.1},
          {"tan_delta_nominal_e4", 150},
          {"tan_delta_tolerance_e4", 30},
          {"keff_nominal_percent", 47},
          {"keff_tolerance_percent", 2.5},
          {"verdict_c", "OK"},
          {"verdict_tan_delta", "OK"},
          {"verdict_keff", "OK"}}},
        {add + QStringList{"--type", "PZT-B"},
         kCliOk,
         {{"type", "PZT-B"},
          {"verdict_c", "DEFECT"},
          {"verdict_tan_delta", "DEFECT"},
          {"verdict_keff", "DEFECT"}}},
        {add + QStringList{"--type", "PZT-C", "--catalogue", other},
         kCliOk,
         {{"type", "PZT-C"},
          {"c_nominal_nF", 1.2},
          {"keff_nominal_percent", 0},
          {"verdict_c", "DEFECT"},
          {"verdict_tan_delta", "OK"},
          {"verdict_keff", none}}}, // a nominal of 0 is not judged
        {add,
         kCliOk,
         {{"type", ""},
          {"c_nominal_nF", none},
          {"verdict_c", none},
          {"verdict_tan_delta", none},
          {"verdict_keff", none}}},
        {add + QStringList{"--type", "PZT-C"}, kCliFailed, {}, "holds no type \"PZT-C\""},
        {add + QStringList{"--type", "PZT-A", "--catalogue", Path("none.txt")},
         kCliFailed,
         {},
         Path("none.txt")},
        {measure + QStringList{"--type", "PZT-A"},
         kCliOk,
         {{"type", "PZT-A"}, {"keff_tolerance_percent", 2.5}}},
        {measure + QStringList{"--type", "PZT-X"}, kCliFailed, {}, appDir + "/QC.txt"},
    };
    qint64 stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QFile::remove(Path("r.dia"));
        const int status = Run(c.args);
        const std::string err = err_.toStdString();
        const QString id = out_.trimmed().section('\n', -1); // the record's id ends the output
        EXPECT_EQ(status, c.status) << err;
        const QJsonArray all = Query();
        if (c.status != kCliOk) {
            EXPECT_THAT(err, testing::HasSubstr(c.message.toStdString()));
            EXPECT_THAT(err,
                        testing::HasSubstr("\"" + c.args[c.args.indexOf("--type") + 1].toStdString() + "\""));
            EXPECT_EQ(all.size(), stored);              // nothing stored
            EXPECT_FALSE(QFile::exists(Path("r.dia"))); // nor measured
            continue;
        }
        ASSERT_EQ(all.size(), ++stored);
        QJsonObject r; // the one just stored
        for (const QJsonValue& v : all)
            if (v.toObject()["id"].toString() == id) r = v.toObject();
        ASSERT_FALSE(r.isEmpty()) << out_.toStdString();
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(r[it.key()], it.value()) << it.key().toStdString();
    }
}

// The server away: results add keeps the record in the outbox of the local
// file, says how many wait, and the next record delivers it.
TEST_P(ResultsCli, WhileTheServerIsAwayTheRecordWaits) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server can be away";
    qputenv("XDG_DATA_HOME", test.Folder().toLocal8Bit()); // the local file's folder
    WriteTable(Path("a.txt"), "a");
    WriteTable(Path("b.txt"), "b", 1);
    ASSERT_EQ(PgCluster("stop"), 0);
    const int away = Run({"results", "add", Path("a.txt")});
    ASSERT_EQ(PgCluster("start"), 0);
    EXPECT_EQ(away, kCliOk) << err_.toStdString();
    EXPECT_THAT(err_.toStdString(), testing::HasSubstr("the record waits in the local outbox (1 waiting)"));
    EXPECT_TRUE(QFile::exists(test.Folder() + "/quarvex/results.sqlite"));
    ASSERT_EQ(Run({"results", "add", Path("b.txt")}), kCliOk) << err_.toStdString();
    EXPECT_EQ(err_, "quarvex-cli: 1 waiting records delivered\n");
    QStringList samples;
    for (const QJsonValue& r : Query())
        samples << r.toObject()["sample"].toString();
    samples.sort();
    EXPECT_EQ(samples, (QStringList{"a", "b"}));
    qunsetenv("XDG_DATA_HOME");
}

// Storing through a fault: the exit status, what the program says, and where
// the record is (on the server, waiting in the local outbox, set aside, or
// nowhere); the next record goes to the server and takes the waiting one along.
TEST_P(ResultsCli, AFaultKeepsTheRecordAndSaysWhy) {
    const bool postgres = GetParam() == Backend::PostgreSQL;
    qputenv("XDG_DATA_HOME", test.Folder().toLocal8Bit()); // the local file's folder
    auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    const QString outbox = test.Folder() + "/quarvex/results.sqlite";
    WriteTable(Path("a.txt"), "a");
    QString longName;
    for (int i = 0; i < 20000; ++i)
        longName += QChar(u'a' + QRandomGenerator::global()->bounded(26)); // too long for the index
    const QString database = test.Location().Database;
    const struct {
        const char* Name;
        bool ServerOnly;
        QStringList Texts; // options of results add
        QString ArrangeSql, UndoSql;
        int Status;
        std::vector<std::string> Said;
        bool Kept;        // the id is printed: on the server or in the outbox
        QString NextSaid; // what the next store says
    } cases[] = {
        {"a control character",
         false,
         {"--sample", "a\nb"},
         {},
         {},
         kCliFailed,
         {"the sample \"a?b\" holds the control character U+000A"},
         false,
         ""},
        {"a read-only database",
         true,
         {},
         "ALTER DATABASE " + database + " SET default_transaction_read_only = on",
         "ALTER DATABASE " + database + " RESET default_transaction_read_only",
         kCliOk,
         {"read-only transaction", "; the record waits in the local outbox (1 waiting)\n"},
         true,
         "quarvex-cli: 1 waiting records delivered\n"},
        {"content the server refuses",
         true,
         {"--sample", longName},
         {},
         {},
         kCliFailed,
         {"quarvex-cli: the server refused the record: ", "index row",
          "; it is set aside in the local outbox (1 set aside)\n"},
         true,
         ""},
    };
    qint64 stored = 0;
    for (const auto& c : cases) {
        if (c.ServerOnly && !postgres) continue;
        SCOPED_TRACE(c.Name);
        if (!c.ArrangeSql.isEmpty()) TestDatabase::Admin(c.ArrangeSql);
        const int status = Run(QStringList{"results", "add", Path("a.txt")} + c.Texts);
        EXPECT_EQ(status, c.Status) << err_.toStdString();
        for (const std::string& said : c.Said)
            EXPECT_THAT(err_.toStdString(), testing::HasSubstr(said));
        EXPECT_EQ(out_.size(), c.Kept ? 37 : 0) << out_.toStdString(); // the id and a line break
        const QString id = out_.trimmed();
        EXPECT_EQ(Query().size(), stored); // not on the server
        if (postgres && c.Kept) {
            ResultsLocation box;
            box.Path = outbox;
            EXPECT_TRUE(ResultsDb(box).Find(id, RecordTable::Outbox));
        } else if (postgres) {
            EXPECT_FALSE(QFile::exists(outbox));
        }
        if (!c.UndoSql.isEmpty()) TestDatabase::Admin(c.UndoSql);
        ASSERT_EQ(Run({"results", "add", Path("a.txt")}), kCliOk) << err_.toStdString();
        EXPECT_EQ(err_, c.NextSaid);
        stored += 1 + (c.NextSaid.isEmpty() ? 0 : 1);
        const QJsonArray all = Query();
        ASSERT_EQ(all.size(), stored);
        std::set<QString> ids;
        for (const QJsonValue& r : all)
            ids.insert(r.toObject()["id"].toString());
        EXPECT_EQ(ids.count(id), c.NextSaid.isEmpty() ? 0u : 1u);
    }
}

// Two programs storing records at once: every record there, none twice.
TEST_P(ResultsCli, TwoWritersAtOnceLoseNothing) {
    constexpr int kEach = 1000;
    QStringList files[2];
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kEach; ++i) {
            const QString name = Path(QString("w%1-%2.txt").arg(w).arg(i));
            WriteTable(name, QString("w%1-%2").arg(w).arg(i), w * kEach + i);
            files[w] << name;
        }
    QProcess writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w].start(QUARVEX_CLI, QStringList{"results", "import", "--db", test.Url()} + files[w]);
    for (QProcess& p : writers) {
        ASSERT_TRUE(p.waitForFinished(240000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), "1000 imported, 0 there already, 0 skipped\n");
    }
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Count({}), 2 * kEach);
    std::set<QString> ids, samples;
    for (qint64 offset = 0; offset < 2 * kEach; offset += 500)
        for (const ResultRecord& r : db.Query({}, 500, offset)) {
            ids.insert(r.Id);
            samples.insert(r.Sample);
        }
    EXPECT_EQ(ids.size(), 2u * kEach);
    EXPECT_EQ(samples.size(), 2u * kEach);
}

TEST(ResultsCliErrors, AClearMessageForADatabaseThatCannotBeUsed) {
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("junk.sqlite"), QByteArray(4096, 'j'));
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(RunCli({"results", "query", "--db", "sqlite:" + dir.filePath("junk.sqlite")}, o, e),
              kCliFailed);
    e.flush();
    EXPECT_THAT(err.toStdString(), testing::HasSubstr("junk.sqlite"));
    EXPECT_THAT(err.toStdString(), testing::HasSubstr("not a database"));
    err.clear();
    EXPECT_EQ(RunCli({"results", "query", "--db", "mysql://x/y"}, o, e), kCliFailed);
    e.flush();
    EXPECT_THAT(err.toStdString(), testing::HasSubstr("cannot read the database URL"));
}

// A mistyped folder gets no folders and no database; another program's SQLite
// file gets no tables of ours and no WAL mode: each is refused, left as it was.
TEST(ResultsCliErrors, AMissingFolderOrAnotherProgramsFileIsLeftAlone) {
    QTemporaryDir dir;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(dir.filePath("other.sqlite"));
        ASSERT_TRUE(other.open());
        QSqlQuery(other).exec("CREATE TABLE things (a INTEGER)");
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    const QByteArray before = ReadFileBytes(dir.filePath("other.sqlite"));
    const struct {
        QString path, message;
    } cases[] = {
        {dir.filePath("no/such/x.sqlite"),
         "the folder " + dir.filePath("no/such") + " of the results database"},
        {dir.filePath("other.sqlite"), "holds tables of another program, not a Quarvex results database"},
    };
    for (const auto& c : cases) {
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(RunCli({"results", "query", "--db", "sqlite:" + c.path}, o, e), kCliFailed)
            << c.path.toStdString();
        e.flush();
        EXPECT_THAT(err.toStdString(), testing::HasSubstr(c.message.toStdString()));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
    EXPECT_EQ(ReadFileBytes(dir.filePath("other.sqlite")), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other.sqlite-wal")));
}

} // namespace
