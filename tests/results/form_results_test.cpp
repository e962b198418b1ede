// The results database from the real window: "Add Measured Data" after a
// measurement of the simulated analyzer stores the sample as shown, waits in
// the outbox while the server is away, and a database the program cannot use
// is reported in the instrument log while the protocol goes on.
#include "base/misc.h"
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "evaluation/bvdfittext.h"
#include "evaluation/fitdialog.h"
#include "records/datatable.h"
#include "records/measurementfile.h"
#include "records/protocol.h"
#include "results/resultsdb.h"
#include "tests/quality/qualityform.h"
#include "tests/results/backends.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <gmock/gmock.h>
#include <iostream>
#include <set>
#include <tuple>

namespace {

class ResultsWindow : public QualityForm, public testing::WithParamInterface<Backend> {
  protected:
    // Sample A measured in 150 .. 250 kHz with its coupling factors, and the
    // type "A" made from it, so that all three verdicts are shown.
    void SetUp() override {
        Start();
        ui->Edit8->setText("O'Brien; \"night\"");
        ui->Edit3->setText(QString::fromUtf8("PZT-Ä 圧電"));
        ui->Edit6->setText("'); DROP TABLE records; --");
        ASSERT_NO_FATAL_FAILURE(MeasureSampleAMadeTypeA());
        ASSERT_EQ(Verdicts(), QStringList(3, "OK"));
        ui->Memo2->clear();
    }
    void TearDown() override {
        if (form) session.records.ProtocolDirty = false;
    }

    // The location typed into the Options page's field and left.
    void UseDatabase(const QString& location) {
        auto* field = form->findChild<QLineEdit*>("EditResultsDb");
        ASSERT_TRUE(field);
        field->setText(location);
        emit field->editingFinished();
    }
    QStringList AddMeasuredData() {
        ui->Button2->click();
        form->WaitForResultsDb();
        return ui->Memo1->toPlainText().split(u'\n');
    }
    // The data line as the protocol writes it from the result labels.
    QString ExpectedLine() const {
        return DataLine({ui->Edit4->text(), ui->Edit7->text(), ui->Label21->text().left(4),
                         ui->Label28->text(), ui->Label29->text(), ui->Label24->text(), ui->Label25->text(),
                         ui->Label27->text(), ui->Label30->text(), ui->Label26->text(), ui->Label31->text()});
    }
    QStringList Log() const { return ui->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
};

TEST_P(ResultsWindow, AddMeasuredDataStoresTheSampleAsShownOnce) {
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    // eps(rel) as shown without a geometry
    session.results.Shown &= ~kResultPermittivity;
    form->ShowResults(session.results, kResultPermittivity);
    ASSERT_EQ(ui->Label27->text(), "---");
    const QStringList protocol = AddMeasuredData();
    EXPECT_EQ(protocol.back(), ExpectedLine());
    EXPECT_EQ(Log(), QStringList());

    ResultsDb db(test.Location());
    const std::vector<ResultRecord> found = db.Query({}, 10);
    ASSERT_EQ(found.size(), 1u);
    const std::optional<ResultRecord> r = db.Find(found[0].Id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Station, StationName());
    EXPECT_EQ(r->Operator, "O'Brien; \"night\"");
    EXPECT_EQ(r->Material, QString::fromUtf8("PZT-Ä 圧電"));
    EXPECT_EQ(r->Sample, "A");
    EXPECT_EQ(r->Notes, "'); DROP TABLE records; --");
    EXPECT_EQ(r->Type, "A");
    EXPECT_EQ(r->Mode, ui->Label21->text().section(' ', 0, 0));
    EXPECT_EQ(r->Shape, ui->ComboBox3->currentText());
    EXPECT_EQ(r->CNominalNF, CaptionValue(ui->Edit21->text()));
    EXPECT_EQ(r->KTolPercent, CaptionValue(ui->Edit26->text()));
    EXPECT_EQ(r->VerdictC, RecordVerdict::OK);
    EXPECT_EQ(r->VerdictTan, RecordVerdict::OK);
    EXPECT_EQ(r->VerdictK, RecordVerdict::OK);
    EXPECT_EQ(r->Averaging, session.measuring.Averaging);
    EXPECT_EQ(r->OscLevelV, session.measuring.OscLevelVolts);
    EXPECT_EQ(r->BiasV, session.measuring.BiasVolts);
    EXPECT_FALSE(r->FitR1Ohm); // no fit was made
    // the spectrum is the measurement chart as a diagram
    EXPECT_GT(r->Spectrum.size(), 1000);
    // every number as its field or label shows it, "---" as none
    const struct {
        QLineEdit* field;
        QLabel* label;
        std::optional<double> ResultRecord::*member;
    } shown[] = {
        {ui->Edit9, nullptr, &ResultRecord::DistanceMM},
        {ui->Edit11, nullptr, &ResultRecord::AreaMM2},
        {ui->Edit7, nullptr, &ResultRecord::SpotKHz},
        {nullptr, ui->Label24, &ResultRecord::CNF},
        {nullptr, ui->Label25, &ResultRecord::TanDeltaE4},
        {nullptr, ui->Label27, &ResultRecord::EpsRel},
        {nullptr, ui->Label28, &ResultRecord::FMinKHz},
        {nullptr, ui->Label29, &ResultRecord::FMaxKHz},
        {nullptr, ui->Label30, &ResultRecord::KEffPercent},
        {nullptr, ui->Label26, &ResultRecord::KModePercent},
        {nullptr, ui->Label31, &ResultRecord::QMech},
    };
    int missing = 0;
    for (const auto& s : shown) {
        const QString text = s.field ? s.field->text() : s.label->text();
        SCOPED_TRACE(text.toStdString());
        if (text == "---") {
            ++missing;
            EXPECT_FALSE((*r).*s.member);
        } else {
            ASSERT_TRUE((*r).*s.member);
            EXPECT_EQ(*((*r).*s.member), text.toDouble());
        }
    }
    EXPECT_EQ(missing, 1);
}

TEST_P(ResultsWindow, ADatabaseTheProgramCannotUseIsLoggedAndTheProtocolGoesOn) {
    TestDatabase test(GetParam());
    {
        ResultsDb db(test.Location()); // made by this program, then made newer
    }
    test.Sql("UPDATE schema_version SET version = 99");
    UseDatabase(test.Url());
    const QStringList protocol = AddMeasuredData();
    EXPECT_EQ(protocol.back(), ExpectedLine());
    ASSERT_EQ(Log().size(), 1);
    EXPECT_THAT(Log()[0].toStdString(), testing::StartsWith("Results database: "));
    EXPECT_THAT(Log()[0].toStdString(), testing::HasSubstr("newer than this program knows"));
    test.Sql(QString("UPDATE schema_version SET version = %1").arg(ResultsDb::kSchemaVersion));
    EXPECT_EQ(ResultsDb(test.Location()).Count({}), 0);
    if (GetParam() == Backend::SQLite) {
        EXPECT_THAT(Log()[0].toStdString(), testing::EndsWith("the record was not stored."));
        return;
    }
    // a server's record waits in the outbox meanwhile, and the next one takes it along
    EXPECT_THAT(Log()[0].toStdString(),
                testing::StartsWith("Results database: 1 record waits for the server ("));
    ui->Memo2->clear();
    AddMeasuredData();
    EXPECT_EQ(Log(), QStringList{"Results database: 1 waiting record delivered."});
    EXPECT_EQ(ResultsDb(test.Location()).Count({}), 2);
}

// Faults of a server while "Add Measured Data" stores: the protocol goes on,
// the log names the reason, the record waits in the outbox (or, refused for
// its content, is set aside there), and the next record is stored all the
// same, taking a waiting one along.
TEST_P(ResultsWindow, AServerFaultKeepsTheRecordAndTheLogSaysWhy) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "the faults are a server's";
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    QString tooLong; // a sample name too long for the server's index
    for (int i = 0; i < 20000; ++i)
        tooLong += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    const QString readOnly =
        "ALTER DATABASE " + test.Location().Database + " SET default_transaction_read_only = on";
    const QString writable =
        "ALTER DATABASE " + test.Location().Database + " RESET default_transaction_read_only";
    const struct {
        const char* Name;
        QString Sample, ArrangeSql, UndoSql;
        std::vector<std::string> Logged;
        QStringList NextLogged;
    } cases[] = {
        {"a read-only database",
         "A",
         readOnly,
         writable,
         {"Results database: 1 record waits for the server (", "read-only transaction"},
         {"Results database: 1 waiting record delivered."}},
        {"content the server refuses",
         tooLong,
         {},
         {},
         {"Results database: the server refused the record (", "index row",
          "it is set aside in the local outbox. 1 set aside in all."},
         {}},
    };
    qint64 stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ui->Memo2->clear();
        ui->Edit4->setText(c.Sample);
        if (!c.ArrangeSql.isEmpty()) TestDatabase::Admin(c.ArrangeSql);
        const QStringList protocol = AddMeasuredData();
        EXPECT_EQ(protocol.back(), ExpectedLine());
        ASSERT_EQ(Log().size(), 1);
        for (const std::string& logged : c.Logged)
            EXPECT_THAT(Log()[0].toStdString(), testing::HasSubstr(logged));
        if (!c.UndoSql.isEmpty()) TestDatabase::Admin(c.UndoSql);
        EXPECT_EQ(ResultsDb(test.Location()).Count({}), stored);
        ui->Memo2->clear();
        ui->Edit4->setText("A");
        AddMeasuredData();
        EXPECT_EQ(Log(), c.NextLogged);
        stored += 1 + c.NextLogged.size();
        EXPECT_EQ(ResultsDb(test.Location()).Count({}), stored);
    }
    // the record set aside is the one left in the outbox; the later tests find it empty
    ResultsLocation box;
    box.Path = DefaultResultsPath();
    ResultsDb outbox(box);
    const std::vector<ResultRecord> left = outbox.Query({}, 10, 0, RecordTable::Outbox);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Sample, tooLong);
    EXPECT_TRUE(outbox.Remove(left[0].Id, RecordTable::Outbox));
}

TEST_P(ResultsWindow, RecordWaitsWhileTheServerIsAwayAndArrivesOnce) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server can be away";
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    ASSERT_EQ(PgCluster("stop"), 0);
    QStringList away;
    try {
        away = AddMeasuredData();
    } catch (...) {
        PgCluster("start");
        throw;
    }
    const QStringList waitLog = Log();
    ASSERT_EQ(PgCluster("start"), 0);
    EXPECT_EQ(away.back(), ExpectedLine());
    ASSERT_EQ(waitLog.size(), 1);
    EXPECT_THAT(waitLog[0].toStdString(),
                testing::StartsWith("Results database: 1 record waits for the server (cannot reach"));

    ui->Memo2->clear();
    const QStringList back = AddMeasuredData();
    EXPECT_EQ(back.size(), away.size() + 1);
    EXPECT_EQ(Log(), QStringList{"Results database: 1 waiting record delivered."});
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Count({}), 2);
    EXPECT_EQ(db.Count({.SampleText = "A"}), 2);
}

// Records left waiting by an earlier run: the window's start says how many
// wait, tries again at its interval without saying it again, and delivers
// them once the server is back, with no user action and none twice.
TEST_P(ResultsWindow, WaitingRecordsAreDeliveredWithoutTheUser) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server can be away";
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    ASSERT_EQ(PgCluster("stop"), 0);
    auto restart = qScopeGuard([] { PgCluster("start"); });
    AddMeasuredData();
    const QStringList protocol = AddMeasuredData();
    EXPECT_EQ(protocol.back(), ExpectedLine());
    ASSERT_EQ(Log().size(), 2);
    EXPECT_THAT(Log()[1].toStdString(),
                testing::StartsWith("Results database: 2 records wait for the server ("));

    session.records.ProtocolDirty = false;
    form.reset();
    Start(); // the location was kept; the server is still away
    form->WaitForResultsDb();
    ASSERT_EQ(Log().size(), 1);
    EXPECT_THAT(Log()[0].toStdString(),
                testing::StartsWith("Results database: 2 records wait for the server (cannot reach"));
    form->SetResultsDeliveryInterval(std::chrono::milliseconds(100));
    QTest::qWait(1000); // tried again meanwhile
    form->WaitForResultsDb();
    EXPECT_EQ(Log().size(), 1);

    const QString protocolShown = ui->Memo1->toPlainText();
    ASSERT_EQ(PgCluster("start"), 0);
    restart.dismiss();
    QElapsedTimer deadline;
    deadline.start();
    while (Log().size() < 2 && deadline.elapsed() < 30000)
        QTest::qWait(50);
    ASSERT_EQ(Log().size(), 2);
    EXPECT_EQ(Log()[1], "Results database: 2 waiting records delivered.");
    QTest::qWait(500); // further tries find nothing waiting
    form->WaitForResultsDb();
    EXPECT_EQ(Log().size(), 2);
    EXPECT_EQ(ui->Memo1->toPlainText(), protocolShown);
    ResultsDb db(test.Location());
    const std::vector<ResultRecord> stored = db.Query({}, 10);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].Id, stored[1].Id);
    EXPECT_EQ(db.Count({.SampleText = "A"}), 2);
    ResultsLocation outbox;
    outbox.Path = DefaultResultsPath();
    EXPECT_EQ(ResultsDb(outbox).Count({}, RecordTable::Outbox), 0);
}

// A server that asks for a password (none in ~/.pgpass): the record waits, the
// password is asked once through the dialogs and kept in memory only, and the
// waiting record is delivered with it.
TEST_P(ResultsWindow, APasswordIsAskedOnceAndWrittenNowhere) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server asks for a password";
    TestDatabase test(GetParam());
    const QString role = "pw" + test.Location().Database;
    test.Sql("CREATE ROLE " + role + " LOGIN PASSWORD 'se''cret pw'");
    test.Sql("ALTER DATABASE " + test.Location().Database + " OWNER TO " + role);
    const QString hba = qEnvironmentVariable("QUARVEX_TEST_PG_DIR") + "/data/pg_hba.conf";
    const QByteArray trusted = Read(hba);
    Write(hba, "host all " + role.toUtf8() + " 127.0.0.1/32 scram-sha-256\n" + trusted);
    test.Sql("SELECT pg_reload_conf()");
    qputenv("PGPASSFILE", appDir.file("no-pgpass").toLocal8Bit());
    ResultsLocation where = test.Location();
    where.User = role;
    where.Host = "127.0.0.1";
    UseDatabase(where.Url());
    dialogs.PasswordAnswers = {"se'cret pw"};
    const QStringList first = AddMeasuredData();
    const QStringList second = AddMeasuredData();
    qunsetenv("PGPASSFILE");
    Write(hba, trusted);
    test.Sql("SELECT pg_reload_conf()");

    EXPECT_EQ(first.back(), second.back());
    EXPECT_EQ(dialogs.PasswordPrompts.size(), 1);
    EXPECT_THAT(dialogs.PasswordPrompts.value(0).toStdString(), testing::HasSubstr(role.toStdString() + "@"));
    ASSERT_EQ(Log().size(), 2);
    EXPECT_THAT(Log()[0].toStdString(),
                testing::StartsWith("Results database: 1 record waits for the server ("));
    EXPECT_THAT(Log()[0].toStdString(), testing::HasSubstr("asks for a password"));
    EXPECT_EQ(Log()[1], "Results database: 1 waiting record delivered.");
    EXPECT_EQ(ResultsDb(test.Location()).Count({}), 2);
    // neither the settings nor the outbox file hold it
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/quarvex/quarvex.conf";
    EXPECT_TRUE(Read(config).contains(role.toUtf8()));
    EXPECT_FALSE(Read(config).contains("cret pw"));
    EXPECT_FALSE(Read(DefaultResultsPath()).contains("cret pw"));
}

// The equivalent-circuit fit made for the spectrum shown goes with the
// record, as its window shows it; what forgets the fit leaves it NULL.
TEST_P(ResultsWindow, TheFitMadeForTheSpectrumShownGoesWithTheRecord) {
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    ResultsDb db(test.Location());
    const auto newest = [&] { return db.Find(db.Query({}, 1).at(0).Id); };
    const auto fit = [&] {
        ui->buttonFitCircuit->click();
        auto* d = form->findChild<FitDialog*>();
        d->UseFoundResonance();
        d->FitButton()->click();
        return d;
    };
    const std::string diagram = appDir.file("shown.dia").toStdString();

    FitDialog* d = fit();
    ASSERT_TRUE(d->Result()) << d->Message().toStdString();
    d->close();
    AddMeasuredData();
    const std::optional<ResultRecord> r = newest();
    ASSERT_TRUE(r && r->FitR1Ohm && r->FitL1H && r->FitC1F && r->FitC0F && r->FitFsKHz && r->FitFpKHz);
    const struct {
        const char* caption;
        std::string stored;
    } shown[] = {
        {"R1 [Ohm]", FormatSignificant(*r->FitR1Ohm, 5)},
        {"L1 [mH]", FormatSignificant(*r->FitL1H * 1e3, 5)},
        {"C1 [pF]", FormatSignificant(*r->FitC1F * 1e12, 5)},
        {"C0 [nF]", FormatSignificant(*r->FitC0F * 1e9, 5)},
        {"fs [kHz]", FormatFixed(1, 4, *r->FitFsKHz)},
        {"fp [kHz]", FormatFixed(1, 4, *r->FitFpKHz)},
    };
    for (const auto& s : shown)
        EXPECT_EQ(d->Value(s.caption).toStdString(), s.stored) << s.caption;
    EXPECT_GT(*r->FitFpKHz, *r->FitFsKHz);
    ui->fastgraph1->SaveToFile(QString::fromStdString(diagram));

    // each of these forgets the fit: the next record has none
    const struct {
        const char* what;
        std::function<void()> act;
    } forgetting[] = {
        {"a new spectrum", [&] { ui->Button6->click(); }},
        {"an opened diagram",
         [&] {
             dialogs.FileAnswers = {FileAnswer{QString::fromStdString(diagram), measurementfile::Diagram}};
             ui->Oeffnen1->trigger();
         }},
        {"a fit refused",
         [&] {
             ui->buttonFitCircuit->click();
             d->FromField()->setText("240");
             d->ToField()->setText("239");
             d->FitButton()->click();
             ASSERT_FALSE(d->Result());
         }},
    };
    for (const auto& f : forgetting) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(fit()->Result());
        f.act();
        AddMeasuredData();
        const std::optional<ResultRecord> next = newest();
        ASSERT_TRUE(next);
        EXPECT_NE(next->Id, r->Id);
        for (const auto member : {&ResultRecord::FitR1Ohm, &ResultRecord::FitL1H, &ResultRecord::FitC1F,
                                  &ResultRecord::FitC0F, &ResultRecord::FitFsKHz, &ResultRecord::FitFpKHz})
            EXPECT_FALSE((*next).*member);
    }
    EXPECT_EQ(db.Count({}), 4);
}

// A data table of a sample as the window saves it, its |Z| minimum moved
// by `shift` so that each file's content differs.
void WriteTable(const QString& path, const QString& sample, double shift) {
    DataTableHeader h;
    h.Date = "14.03.2026";
    h.Time = "09:26:53";
    h.SampleName = sample;
    h.Geometry = "disc";
    h.DistanceMM = "1.000";
    h.AreaMM2 = "78.540";
    h.SpotKHz = "1.000";
    h.Capacity = "1.2346";
    h.LossTangent = "143.25";
    h.ModeName = "kt  ";
    h.YTitle = "|Z| [Ohm]";
    h.Y2Title = "theta [°]";
    std::vector<DataTableRow> rows;
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{
             {1800, 400}, {2000, 10 + shift}, {2100, 300}, {2280, 9000}, {2500, 500}})
        rows.push_back({x, z, -80});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1252(DataTableLines(h, rows).join("\r\n") + "\r\n"));
}

// Two quarvex-cli programs import 1000 data tables each while the window
// stores records through "Add Measured Data": every record there, none twice.
TEST_P(ResultsWindow, TwoProgramsAndTheWindowWriteAtOnce) {
    constexpr int kEach = 1000;
    TestDatabase test(GetParam());
    UseDatabase(test.Url());
    QStringList files[2];
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kEach; ++i) {
            const QString name = QString("w%1-%2").arg(w).arg(i);
            WriteTable(test.Folder() + "/" + name + ".txt", name, w * kEach + i);
            files[w] << test.Folder() + "/" + name + ".txt";
        }
    AddMeasuredData(); // the protocol's heading comes with the first line
    int added = 1;
    const int protocolBefore = ui->Memo1->toPlainText().split(u'\n').size();

    QProcess writers[2];
    QElapsedTimer took;
    took.start();
    for (int w = 0; w < 2; ++w)
        writers[w].start(QUARVEX_CLI, QStringList{"results", "import", "--db", test.Url()} + files[w]);
    for (QProcess& p : writers)
        ASSERT_TRUE(p.waitForStarted());
    // the window stores one record after the other as long as the programs
    // write (and at least 20)
    const auto writing = [&] {
        return writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning;
    };
    while ((writing() || added < 20) && took.elapsed() < 300000) {
        ui->Button2->click();
        form->WaitForResultsDb();
        ++added;
        QApplication::processEvents(); // the programs' ends are noticed here
    }
    for (QProcess& p : writers) {
        // against a hang only (false for a program that ended already)
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(300000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), "1000 imported, 0 there already, 0 skipped\n");
    }
    std::cout << "two programs of " << kEach << " records each and " << added
              << " of the window: " << took.elapsed() << " ms\n";

    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(ui->Memo1->toPlainText().split(u'\n').size(), protocolBefore + added - 1);
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Count({}), 2 * kEach + added);
    EXPECT_EQ(db.Count({.SampleText = "w"}), 2 * kEach);
    std::set<QString> ids, samples;
    int window = 0;
    for (qint64 offset = 0; offset < 2 * kEach + added; offset += 500)
        for (const ResultRecord& r : db.Query({}, 500, offset)) {
            ids.insert(r.Id);
            if (r.Sample == "A")
                ++window;
            else
                samples.insert(r.Sample);
        }
    EXPECT_EQ(ids.size(), 2u * kEach + added);
    EXPECT_EQ(samples.size(), 2u * kEach);
    EXPECT_EQ(window, added);
}

INSTANTIATE_TEST_SUITE_P(Backends, ResultsWindow, testing::ValuesIn(TestBackends()), BackendName);

// A damaged SQLite file is named in the log and left as it was.
TEST_F(QualityForm, ACorruptResultsFileIsLoggedAndLeftAsItWas) {
    Start();
    const QString file = appDir.file("bad.sqlite");
    const QByteArray garbage(8192, 'x');
    Write(file, garbage);
    auto* field = form->findChild<QLineEdit*>("EditResultsDb");
    field->setText("sqlite:" + file);
    emit field->editingFinished();
    ui->Edit4->setText("s1");
    ui->Button2->click();
    form->WaitForResultsDb();
    EXPECT_TRUE(ui->Memo1->toPlainText().split(u'\n').back().startsWith("s1"));
    const QStringList log = ui->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 1);
    EXPECT_THAT(log[0].toStdString(), testing::StartsWith("Results database: "));
    EXPECT_THAT(log[0].toStdString(), testing::HasSubstr(file.toStdString()));
    EXPECT_EQ(Read(file), garbage);
    session.records.ProtocolDirty = false;
}

// The group of the results database sits below "Save in Textfile:" in the
// Options page's left column: the location field with its caption, and the
// label of the database in use across both columns below them.
TEST_F(QualityForm, TheDatabaseGroupSitsBelowTheTextfileChoice) {
    Start();
    auto* group = form->findChild<QGroupBox*>("groupResultsDatabase");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), "Results Database");
    EXPECT_EQ(group->parentWidget(), ui->panelOptionsLeft);
    QBoxLayout* column = ui->panelOptionsLeftLayout;
    EXPECT_EQ(column->indexOf(group), column->indexOf(ui->RadioGroup2) + 1);

    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    ASSERT_TRUE(grid);
    auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Location:");
    auto* field = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 1)->widget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->objectName(), "EditResultsDb");
    EXPECT_EQ(field->placeholderText(), "empty: results.sqlite in the user's data folder");
    auto* inUse = form->findChild<QLabel*>("LabelResultsDb");
    ASSERT_TRUE(inUse);
    int row = -1, col = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(inUse), &row, &col, &rowSpan, &columnSpan);
    EXPECT_EQ(std::tuple(row, col, rowSpan, columnSpan), std::tuple(1, 0, 1, 2));
    EXPECT_TRUE(inUse->wordWrap());
}

// The location is kept in the program's settings; QUARVEX_RESULTS_DB wins over it.
TEST_F(QualityForm, TheLocationIsKeptAndTheEnvironmentOverridesIt) {
    Start();
    auto* field = form->findChild<QLineEdit*>("EditResultsDb");
    auto* inUse = form->findChild<QLabel*>("LabelResultsDb");
    ASSERT_TRUE(field && inUse);
    field->setText(""); // what earlier tests of this program left
    emit field->editingFinished();
    EXPECT_EQ(inUse->text(), "Records go to sqlite:" + DefaultResultsPath());
    field->setText("postgresql://lab@db.example:5433/results");
    emit field->editingFinished();
    EXPECT_EQ(inUse->text(), "Records go to postgresql://lab@db.example:5433/results");
    // a password typed is refused before anything is saved, and not shown again
    field->setText("postgresql://lab:s3cret@db.example:5433/other");
    emit field->editingFinished();
    EXPECT_EQ(field->text(), "postgresql://lab:***@db.example:5433/other");
    EXPECT_THAT(inUse->text().toStdString(), testing::HasSubstr("must not hold a password"));
    EXPECT_FALSE(inUse->text().contains("s3cret"));
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "quarvex", "quarvex");
        settings.sync();
        EXPECT_FALSE(ReadFileBytes(settings.fileName()).contains("s3cret"))
            << settings.fileName().toStdString();
        EXPECT_EQ(settings.value("ResultsDatabase/Location").toString(),
                  "postgresql://lab@db.example:5433/results");
    }
    field->setText("postgresql://lab@db.example:5433/results");
    emit field->editingFinished();
    form.reset();
    qputenv("QUARVEX_RESULTS_DB", "sqlite:/tmp/env.sqlite");
    Start();
    field = form->findChild<QLineEdit*>("EditResultsDb");
    EXPECT_EQ(field->text(), "postgresql://lab@db.example:5433/results");
    EXPECT_EQ(form->findChild<QLabel*>("LabelResultsDb")->text(),
              "Records go to sqlite:/tmp/env.sqlite (set by QUARVEX_RESULTS_DB)");
    qunsetenv("QUARVEX_RESULTS_DB");
    field->setText("");
    emit field->editingFinished();
}

} // namespace
