// One measurement from the analyzer to the database, in the real window with
// the simulated analyzer: the record "Add Measured Data" stores equals the
// records `results add` makes of the saved diagram and data table; a stored
// record opened from the Results page leaves the station's sample alone; an
// opened data table without a spot frequency keeps the field's, and a new
// spectrum is named as the Sample Name field shows; `evaluate` of a saved
// table gives the window's results.
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "cli/resultrecordfile.h"
#include "cli/resulttype.h"
#include "instrument/transcript.h"
#include "measurement/measurementchart.h"
#include "records/datatable.h"
#include "records/datatablefile.h"
#include "records/measurementfile.h"
#include "results/resultsdb.h"
#include "results/resultspage.h"
#include "tests/quality/qualityform.h"
#include "tests/results/backends.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <gmock/gmock.h>

namespace {

class MeasurementRecord : public QualityForm, public testing::WithParamInterface<Backend> {
  protected:
    void SetUp() override {
        Start();
        database = std::make_unique<TestDatabase>(GetParam());
        auto* field = form->findChild<QLineEdit*>("EditResultsDb");
        ASSERT_TRUE(field);
        field->setText(database->Url());
        emit field->editingFinished();
    }
    void TearDown() override {
        if (form) session.records.ProtocolDirty = false;
    }

    // The station's sample typed on the Sample page, each field left.
    void TypeSample(const QString& name, const QString& op, const QString& area) {
        ui->PageControl1->setCurrentIndex(1);
        Enter(ui->Edit4, name);
        Enter(ui->Edit8, op);
        Enter(ui->Edit11, area);
    }
    void Connect() {
        ui->Edit17->setText("sim0");
        ui->Button12->click(); // "Connect..."
        ASSERT_TRUE(ui->Button6->isEnabled());
    }
    // "Read New Spectrum", the span 150 .. 250 kHz and "Coupling Factor".
    void MeasureAndCouple() {
        ui->Button6->click();
        ui->PageControl1->setCurrentWidget(ui->TabSheet3);
        for (const auto& [field, text] : {std::pair{ui->Edit1, "150"}, std::pair{ui->Edit2, "250"}})
            Enter(field, text);
        dialogs.MessageAnswers = {ModalResult::mrOK}; // read more points when asked
        ui->Button10->click();
        ASSERT_NE(ui->Label30->text(), "---");
    }
    std::vector<ResultRecord> Stored() {
        form->WaitForResultsDb();
        ResultsDb db(database->Location());
        std::vector<ResultRecord> all;
        for (const ResultRecord& r : db.Query({}, 100))
            all.push_back(*db.Find(r.Id));
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.TimeMs < b.TimeMs; });
        return all;
    }
    // "Save..." of the measurement as the type picked (all points of a table).
    void Save(const QString& file, measurementfile::Type type) {
        dialogs.FileAnswers = {FileAnswer{file, type}};
        form->SaveMeasurement();
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    QString File(const char* name) const { return appDir.file(name); }

    std::unique_ptr<TestDatabase> database;
};

// Every value a record has, as text, but what differs by nature: its id,
// time, station, source file and spectrum bytes.
std::map<std::string, std::string> RecordValues(const ResultRecord& r) {
    std::map<std::string, std::string> v;
    for (const RecordField& f : RecordFields()) {
        QString text;
        std::visit(
            [&](auto member) {
                const auto& value = r.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, QString>)
                    text = value;
                else if constexpr (std::is_same_v<T, std::optional<RecordVerdict>>)
                    text = value ? VerdictName(*value) : "none";
                else
                    text = value ? QString::number(*value, 'g', 17) : "none";
            },
            f.Member);
        v[f.Key] = text.toStdString();
    }
    return v;
}

TEST_P(MeasurementRecord, TheWindowAndItsSavedFilesGiveTheSameRecord) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TypeSample("disc 7", "K. Weber", "78.540");
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    ui->Button23->click(); // "Use Current Sample Data [+/-10%]": type "disc 7"
    ASSERT_EQ(ui->ComboBox2->currentText(), "disc 7");
    ui->Button2->click(); // "Add Measured Data"
    Save(File("disc7.dia"), measurementfile::Diagram);
    Save(File("disc7.txt"), measurementfile::DataTable);

    const std::vector<ResultRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const ResultRecord& window = stored[0];
    // what the analyzer was set to: its preset, as the simulator holds it
    EXPECT_EQ(window.Averaging, 1);
    EXPECT_EQ(window.OscLevelV, 0.5);
    EXPECT_EQ(window.BiasV, 0.0);
    EXPECT_EQ(window.Sample, "disc 7");
    EXPECT_EQ(window.Operator, "K. Weber");
    EXPECT_EQ(window.AreaMM2, 78.54);
    EXPECT_EQ(window.VerdictC, RecordVerdict::OK);
    EXPECT_EQ(window.KEffPercent, CaptionValue(ui->Label30->text()));
    EXPECT_EQ(window.CNF, CaptionValue(ui->Label24->text()));

    const SampleType type = FindRecordType(appDir.file("QC.txt"), "disc 7");
    // `results add FILE --type "disc 7"`; a diagram carries no texts and no
    // geometry, which the command line gives as the window had them
    RecordTexts texts;
    texts.Operator = window.Operator;
    texts.Material = window.Material;
    texts.Notes = window.Notes;
    ResultRecord fromDiagram = RecordFromFile(File("disc7.dia"), texts);
    ApplyRecordType(fromDiagram, type);
    ResultRecord fromTable = RecordFromFile(File("disc7.txt"), {});
    ApplyRecordType(fromTable, type);

    std::map<std::string, std::string> want = RecordValues(window);
    for (const char* key : {"averaging", "osc_level_V", "bias_V"})
        want.erase(key); // what the analyzer was set to is the window's alone
    const auto same = [&want](const ResultRecord& r) {
        std::map<std::string, std::string> got = RecordValues(r);
        for (const char* key : {"averaging", "osc_level_V", "bias_V"}) {
            EXPECT_EQ(got[key], "none") << key;
            got.erase(key);
        }
        return got;
    };
    const auto expectSame = [](const std::map<std::string, std::string>& got,
                               const std::map<std::string, std::string>& expected) {
        EXPECT_EQ(got.size(), expected.size());
        for (const auto& [key, value] : expected)
            EXPECT_EQ(got.count(key) ? got.at(key) : "<missing>", value) << key;
    };
    expectSame(same(fromTable), want);
    // the diagram: everything but the geometry and what follows from it
    std::map<std::string, std::string> diagramWant = want;
    for (const char* key : {"distance_mm", "area_mm2", "eps_rel"})
        diagramWant[key] = "none";
    diagramWant["shape"] = "";
    expectSame(same(fromDiagram), diagramWant);
}

TEST_P(MeasurementRecord, AStoredRecordOpenedLeavesTheStationsSampleAlone) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TypeSample("bar 1", "A. Other", "50.000");
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    ui->Button2->click();
    const std::vector<ResultRecord> first = Stored();
    ASSERT_EQ(first.size(), 1u);

    // the station goes on with its own sample, then looks at the old record
    TypeSample("disc 9", "K. Weber", "78.540");
    const double eps = CaptionValue(ui->Label27->text()).value_or(0);
    form->resultsPage().OpenRecord(first[0].Id);
    form->resultsPage().WaitIdle();
    EXPECT_EQ(ui->PageControl1->currentWidget(), ui->TabSheet3);
    EXPECT_EQ(ui->fastgraph1->Title, "bar 1");
    EXPECT_EQ(ui->Label30->text(), QString::number(*first[0].KEffPercent, 'f', 2));
    EXPECT_EQ(ui->Edit4->text(), "disc 9");
    EXPECT_EQ(ui->Edit8->text(), "K. Weber");
    EXPECT_EQ(ui->Edit11->text(), "78.540");
    EXPECT_EQ(session.geometry.ElectrodeAreaMM2, 78.54);
    EXPECT_NE(eps, 0);

    // the next measurement is the station's: its name, operator and area
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    EXPECT_EQ(ui->fastgraph1->Title, "disc 9");
    ui->Button2->click();
    const std::vector<ResultRecord> all = Stored();
    ASSERT_EQ(all.size(), 2u);
    const ResultRecord& next = all[1];
    EXPECT_EQ(next.Sample, "disc 9");
    EXPECT_EQ(next.Operator, "K. Weber");
    EXPECT_EQ(next.AreaMM2, 78.54);
    // eps(rel) from the typed area: C d / (eps0 A)
    ASSERT_TRUE(next.CNF && next.EpsRel);
    EXPECT_NEAR(*next.EpsRel, *next.CNF * 1.0 / (8.85e-6 * 78.54), 0.5);
    EXPECT_NEAR(*first[0].EpsRel, *first[0].CNF * 1.0 / (8.85e-6 * 50), 0.5);
}

// A data table as quarvex-cli totext writes it: no spot frequency in its
// header. Opened, a new name typed and a new spectrum read: the spot is
// measured at the field's frequency, and the record and the saved file carry
// the typed name.
TEST_P(MeasurementRecord, ATableWithoutSpotFrequencyKeepsTheFieldsAndTheNewNameWins) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    DataTableHeader h;
    h.SampleName = "opened disc";
    h.YTitle = "|Z| [Ohm]";
    h.Y2Title = "theta [°]";
    std::vector<DataTableRow> rows;
    for (int i = 1; i <= 50; ++i)
        rows.push_back({100.0 + i, 1000.0 + i, -80});
    WriteDataTableFile(File("opened.txt"), h, rows);
    ui->Edit7->setText("1.000");
    dialogs.FileAnswers = {FileAnswer{File("opened.txt"), measurementfile::DataTable}};
    form->OpenMeasurement();
    EXPECT_EQ(ui->Edit7->text(), "1.000"); // not emptied
    EXPECT_EQ(ui->Edit4->text(), "opened disc");

    TypeSample("disc 11", "K. Weber", "78.540");
    sicl::Transcript::Global().Clear();
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    bool spotAt1kHz = false;
    for (const sicl::TranscriptEntry& e : sicl::Transcript::Global().Entries()) {
        EXPECT_THAT(e.Data, testing::Not(testing::HasSubstr("CENT 0.000")));
        spotAt1kHz = spotAt1kHz || e.Data.find("CENT 1000.000;SPAN 0;SING") != std::string::npos;
    }
    EXPECT_TRUE(spotAt1kHz);
    ASSERT_TRUE(session.shown.Get().Spot);
    EXPECT_EQ(session.shown.Get().Spot->FrequencyKHz, 1.0);
    EXPECT_NE(ui->Label24->text(), "---");
    ui->Button2->click();
    Save(File("disc11.dia"), measurementfile::Diagram);

    const std::vector<ResultRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Sample, "disc 11");
    ChartModel saved;
    saved.LoadFromFile(File("disc11.dia"));
    EXPECT_EQ(saved.Title, "disc 11");
}

// A spot frequency the analyzer cannot measure at is refused before
// anything is sent; the spectrum on screen stays.
TEST_P(MeasurementRecord, ASpotFrequencyOutsideTheAnalyzersRangeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    const std::size_t points = TracePoints(*ui->fastgraph1, Trace::RawZ).size();
    for (const char* spot : {"0.000", "200000.000"}) {
        SCOPED_TRACE(spot);
        ui->Edit7->setText(spot);
        dialogs.Messages.clear();
        sicl::Transcript::Global().Clear();
        ui->Button6->click();
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0].Text, "The spot frequency must lie between 0.040 and 110000.000 kHz!");
        for (const sicl::TranscriptEntry& e : sicl::Transcript::Global().Entries())
            EXPECT_THAT(e.Data, testing::Not(testing::HasSubstr("CENT")));
        EXPECT_EQ(TracePoints(*ui->fastgraph1, Trace::RawZ).size(), points);
        EXPECT_NE(ui->Label30->text(), "---");
    }
}

// `evaluate` of a data table saved with all points finds what the window
// found: the spot point at 1 kHz is the spot reading, not part of the search.
TEST_P(MeasurementRecord, EvaluateOfATableSavedWithAllPointsGivesTheWindowsResults) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TypeSample("disc 12", "K. Weber", "78.540");
    ASSERT_NO_FATAL_FAILURE(MeasureAndCouple());
    Save(File("disc12.txt"), measurementfile::DataTable);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int status =
        RunCliWith({"evaluate", File("disc12.txt"), "--from", "150", "--to", "250"}, out, err, nullptr);
    out.flush();
    err.flush();
    ASSERT_EQ(status, 0) << errText.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(outText.toUtf8()).object();
    EXPECT_EQ(QString::number(o["fmin_kHz"].toDouble(), 'f', 3), ui->Label28->text());
    EXPECT_EQ(QString::number(o["fmax_kHz"].toDouble(), 'f', 3), ui->Label29->text());
    EXPECT_EQ(QString::number(o["keff_percent"].toDouble(), 'f', 2), ui->Label30->text());
    EXPECT_EQ(QString::number(o["c_nF"].toDouble(), 'f', 6), ui->Label24->text());
}

INSTANTIATE_TEST_SUITE_P(Backends, MeasurementRecord, testing::ValuesIn(TestBackends()), BackendName);

} // namespace
