// The tolerance check in the real window: the three verdict labels with their
// colours, a type that is not selected, and the warning box.
#include "tests/quality/qualityform.h"

#include "base/misc.h"
#include "chart/fastgraph.h"
#include "records/measurementfile.h"

#include <QPalette>
#include <functional>

namespace {

// C 10 +/- 1 nF, tan delta 100 +/- 10, keff 50 +/- 5
const SampleType kType{"T", "10", "1", "100", "10", "50", "5", ""};

class QcontrolTest : public QualityForm {
  protected:
    void SetUp() override {
        Start({kType});
        Choose(1);
        dialogs.Messages.clear();
    }
    void Results(double c, double tan, double k) {
        session.results.CapacitanceNF = c;
        session.results.LossTangentE4 = tan;
        session.results.KEffPercent = k;
    }
    static QColor ColorOf(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

TEST_F(QcontrolTest, VerdictsAndColours) {
    const struct {
        double c;
        const char* verdict;
        QColor color;
    } cases[] = {
        {9.5, "OK", kLime},        {9, "DEFECT", kRed},    {11, "DEFECT", kRed},
        {11.0001, "DEFECT", kRed}, {10.9999, "OK", kLime}, {0, "DEFECT", kRed},
    };
    for (const auto& c : cases) {
        Results(c.c, 100, 50);
        form->qcontrol();
        EXPECT_EQ(ui->Label39->text(), c.verdict) << c.c;
        EXPECT_EQ(ColorOf(ui->Label39), c.color) << c.c;
        EXPECT_EQ(ui->Label40->text(), "OK");
        EXPECT_EQ(ui->Label35->text(), "OK");
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(QcontrolTest, ToleranceZeroAndNominalZero) {
    Results(10, 100, 0);
    Enter(ui->Edit22, "0"); // C tolerance 0: always DEFECT
    Enter(ui->Edit20, "0"); // keff nominal 0: not judged
    EXPECT_EQ(Verdicts(), (QStringList{"DEFECT", "OK", "---"}));
    EXPECT_EQ(ColorOf(ui->Label39), kRed);
    EXPECT_EQ(ColorOf(ui->Label40), kLime);
    EXPECT_EQ(ColorOf(ui->Label35), kBlack);
    Enter(ui->Edit21, "0"); // also with a tolerance of 0
    EXPECT_EQ(Verdicts(), (QStringList{"---", "OK", "---"}));
}

TEST_F(QcontrolTest, NothingIsJudgedWithoutASelectedType) {
    ui->CheckBox15->setChecked(true);
    Results(0, 0, 0);
    form->qcontrol();
    EXPECT_EQ(Verdicts(), QStringList(3, "DEFECT"));
    dialogs.Messages.clear();

    TypeName("X"); // a typed name that selects no item
    EXPECT_EQ(Verdicts(), QStringList(3, "---"));
    for (const QLabel* l : {ui->Label39, ui->Label40, ui->Label35})
        EXPECT_EQ(ColorOf(l), kBlack);
    Choose(0); // "none"
    form->qcontrol();
    EXPECT_EQ(Verdicts(), QStringList(3, "---"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(QcontrolTest, WarningBoxWhenAskedFor) {
    Results(9, 100, 50);
    form->qcontrol();
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    ui->CheckBox15->setChecked(true);
    form->qcontrol();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Text,
              "The Sample does not comply with the qualitystandard\nfor the sampletype: T !");
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.Messages[0].Buttons, mbOK);

    // again at every check that finds a DEFECT: once per field left
    Enter(ui->Edit23, "100");
    Enter(ui->Edit24, "10");
    EXPECT_EQ(dialogs.Messages.size(), 3);

    // all inside: no warning
    Results(10, 100, 50);
    form->qcontrol();
    EXPECT_EQ(dialogs.Messages.size(), 3);
}

TEST_F(QcontrolTest, TheWarningNamesTheTypeAsTyped) {
    Start({SampleType{"PZT-A", "12.5", "1.25", "150", "15", "60", "6", ""}});
    ui->CheckBox15->setChecked(true);
    dialogs.Messages.clear();
    Results(20, 150, 60);
    TypeName("PZT-A");
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Text.split('\n').value(1), "for the sampletype: PZT-A !");
    EXPECT_EQ(Verdicts(), (QStringList{"DEFECT", "OK", "OK"}));
}

// Against the simulated analyzer: sample A evaluated in 150 .. 250 kHz and
// made the type "A" with "Use Current Sample Data [+/-10%]", so that all
// three verdicts are OK; its diagram and data table saved.
class VerdictsFollowTheResults : public QualityForm {
  protected:
    void SetUp() override {
        Start();
        ASSERT_NO_FATAL_FAILURE(MeasureSampleAMadeTypeA());
        Choose(0); // the type just added, chosen from the list
        Choose(1);
        ASSERT_EQ(ui->ComboBox2->currentText(), "A");
        ASSERT_EQ(Verdicts(), QStringList(3, "OK"));
        diagram = appDir.file("a.dia");
        table = appDir.file("a.txt");
        ui->fastgraph1->SaveToFile(diagram);
        form->savetotext(table);
        keff = ui->Label30->text();
        dialogs.Messages.clear();
    }
    void Open(const QString& file, int type) {
        dialogs.FileAnswers = {FileAnswer{file, type}};
        ui->Oeffnen1->trigger();
        ASSERT_TRUE(Said(MsgKind::Error).isEmpty()) << Said(MsgKind::Error).join(' ').toStdString();
    }
    QString diagram, table, keff;
};

// Whenever a result is cleared or replaced, its verdict follows the value now
// shown: "---" has no verdict; and "Use Current Sample Data" stores exactly
// the values shown (a "---" as 0, which is not judged).
TEST_F(VerdictsFollowTheResults, AfterANewSpectrumAndAnOpen) {
    struct Case {
        const char* name;
        std::function<void()> action;
        bool keffShown; // the file or measurement holds keff
    };
    const Case cases[] = {
        {"Read New Spectrum", [&] { ui->Button6->click(); }, false},
        {"a diagram opened", [&] { Open(diagram, measurementfile::Diagram); }, false},
        {"a data table opened", [&] { Open(table, measurementfile::DataTable); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.action();
        EXPECT_EQ(ui->Label30->text(), c.keffShown ? keff : "---");
        // C and tan delta of the same sample, from the spot point or the file
        EXPECT_NE(ui->Label24->text(), "---");
        EXPECT_EQ(Verdicts(), (QStringList{"OK", "OK", c.keffShown ? "OK" : "---"}));
        EXPECT_EQ(ui->Label35->palette().color(QPalette::WindowText),
                  c.keffShown ? QColor(0, 255, 0) : QColor(0, 0, 0));

        dialogs.MessageAnswers = {ModalResult::mrOK}; // replace type "A"
        ui->Edit4->setText("A");
        ui->Button23->click();
        const std::string stored =
            c.keffShown ? FormatFixed(1, 9, ParseReal(keff.toStdString())) : "0.000000000";
        EXPECT_EQ(ui->Edit20->text().toStdString(), stored);
        EXPECT_EQ(Verdicts(), (QStringList{"OK", "OK", c.keffShown ? "OK" : "---"}));
        // back to sample A's type for the next case
        dialogs.MessageAnswers = {ModalResult::mrOK};
        Open(table, measurementfile::DataTable);
        ui->Button23->click();
        ASSERT_EQ(Verdicts(), QStringList(3, "OK"));
        dialogs.Messages.clear();
    }
}

// A data table's f(min) and f(max) are the markers and the search a mode
// change recomputes from; a diagram holds none, so a mode change after it
// brings back nothing of the sample before.
TEST_F(VerdictsFollowTheResults, AModeChangeAfterAnOpenUsesTheFile) {
    const QString kt = ui->Label26->text();
    Open(diagram, measurementfile::Diagram);
    EXPECT_FALSE(session.graph.ResonanceMarked);
    ui->ComboBox4->setCurrentIndex(0);
    form->ComboBox4Change();
    EXPECT_EQ(ui->Label26->text(), "---");
    EXPECT_EQ(ui->Label30->text(), "---");
    EXPECT_EQ(Verdicts()[2], "---");

    ui->ComboBox4->setCurrentIndex(2); // back to kt, as the table was written
    form->ComboBox4Change();
    Open(table, measurementfile::DataTable);
    EXPECT_TRUE(session.graph.ResonanceMarked);
    EXPECT_EQ(FormatFixed(1, 3, session.results.FMinKHz), ui->Label28->text().toStdString());
    EXPECT_EQ(FormatFixed(1, 3, session.results.FMaxKHz), ui->Label29->text().toStdString());
    ui->ComboBox4->setCurrentIndex(0); // k31 from the table's frequencies
    form->ComboBox4Change();
    EXPECT_NE(ui->Label26->text(), "---");
    EXPECT_NE(ui->Label26->text(), kt);
    // keff needs no more than the two frequencies, which the table holds to 1 Hz
    EXPECT_NEAR(ParseReal(ui->Label30->text().toStdString()), ParseReal(keff.toStdString()), 0.011);
    EXPECT_EQ(Verdicts(), QStringList(3, "OK"));
}

} // namespace
