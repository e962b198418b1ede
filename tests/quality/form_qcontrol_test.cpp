// The tolerance check in the real window: the three verdict labels with their
// colours, a type that is not selected, and the warning box.
#include "tests/quality/qualityform.h"

#include <QPalette>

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
        session.CapacitanceNF = c;
        session.LossTangentE4 = tan;
        session.KEffPercent = k;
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

} // namespace
