// The results database from the real window: "Add Measured Data" after a
// measurement of the simulated analyzer stores the sample as shown, waits in
// the outbox while the server is away, and a database the program cannot use
// is reported in the instrument log while the protocol goes on.
#include "records/protocol.h"
#include "results/resultsdb.h"
#include "results/shownrecord.h"
#include "tests/quality/qualityform.h"
#include "tests/results/backends.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gmock/gmock.h>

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
        ui->Edit17->setText("sim0");
        ui->Button12->click(); // "Connect..."
        ui->Button6->click();  // "Read New Spectrum"
        for (const auto& [field, text] : {std::pair{ui->Edit1, "150"}, std::pair{ui->Edit2, "250"}})
            Enter(field, text);
        dialogs.MessageAnswers = {ModalResult::mrOK}; // read more points when asked
        ui->Button10->click();                        // "Coupling Factor"
        ASSERT_NE(ui->Label30->text(), "---");
        ui->Edit4->setText("A");
        ui->Button23->click(); // "Use Current Sample Data [+/-10%]"
        ASSERT_EQ(ui->ComboBox2->currentText(), "A");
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
    ui->Label27->setText("---"); // eps(rel) as shown without a geometry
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
    EXPECT_EQ(r->CNominalNF, ShownNumber(ui->Edit21->text()));
    EXPECT_EQ(r->KTolPercent, ShownNumber(ui->Edit26->text()));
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
    EXPECT_THAT(Log()[0].toStdString(), testing::EndsWith("the record was not stored."));
    test.Sql(QString("UPDATE schema_version SET version = %1").arg(ResultsDb::kSchemaVersion));
    EXPECT_EQ(ResultsDb(test.Location()).Count({}), 0);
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
