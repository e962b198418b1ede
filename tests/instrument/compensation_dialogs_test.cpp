// The fixture compensation answered on the real message boxes, as a person
// answers them: Escape on the first box aborts before anything is measured.
#include "app/form1.h"
#include "app/qtdialogs.h"
#include "app/session.h"
#include "instrument/transcript.h"
#include "tests/instrument/measuringform.h"
#include "tests/support/modalanswer.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <gtest/gtest.h>

namespace {

bool Sent(const std::string& command) {
    for (const std::string& line : CommandsSent())
        if (line == command) return true;
    return false;
}

TEST(CompensationDialogs, EscapeOnOpenContactsAbortsAndOKRunsBothSteps) {
    TempAppDir appDir;
    Session session;
    QtDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    dialogs.SetParent(&form);
    Ui::TForm1* ui = form.ui();
    sicl::Transcript::Global().Clear();

    // "Connect..." compensates at once; its first box is left with Escape
    WhenModalShown(PressEscape);
    ui->Edit17->setText("sim0");
    ui->Button12->click();
    QStringList log = ui->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"Calibrating Sampleholder...", "Warning: Calibration Aborted!"}));
    EXPECT_FALSE(Sent("COMA"));
    EXPECT_FALSE(Sent("COMB"));

    // the title bar's close button on the first box: aborted as well
    ui->Memo2->clear();
    WhenModalShown(CloseWindow);
    ui->Button11->click();
    EXPECT_EQ(ui->Memo2->toPlainText(), "Calibrating Sampleholder...\nWarning: Calibration Aborted!");
    EXPECT_FALSE(Sent("COMA"));

    // OK on both boxes: open and short compensation
    ui->Memo2->clear();
    WhenModalShown([](QWidget* box) {
        ClickButton("OK")(box);
        WhenModalShown(ClickButton("OK"));
    });
    ui->Button11->click();
    EXPECT_TRUE(Sent("COMA"));
    EXPECT_TRUE(Sent("COMB"));
    EXPECT_TRUE(ui->Memo2->toPlainText().endsWith("Calibration Complete."));
}

} // namespace
