// A walk through one measurement from the simulated analyzer to the results
// database in the real window, with a picture after each step:
//   measurement_walkthrough <folder>
// (on a display, or QT_QPA_PLATFORM=offscreen). Not a test; ctest does not
// run it. It types and clicks as a user does: the sample, "Read New
// Spectrum", the span, "Coupling Factor", "Add Measured Data"; then another
// sample typed, the first record opened from the Results page, and a spot
// frequency outside the analyzer's range.
#include "app/form1.h"
#include "app/session.h"
#include "results/resultsdb.h"
#include "results/resultspage.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

void Enter(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    TempAppDir appDir;
    qputenv("QUARVEX_RESULTS_DB", ("sqlite:" + appDir.file("results.sqlite")).toUtf8());
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.resize(1000, 720);
    form.show();
    Ui::TForm1* ui = form.ui();
    int step = 0;
    bool ok = true;
    const auto shoot = [&](const char* what) {
        QApplication::processEvents();
        QTest::qWait(200);
        const QString name = QStringLiteral("%1/%2-%3.png").arg(dir).arg(++step, 2, 10, QChar('0')).arg(what);
        ok = form.grab().save(name) && ok;
        std::printf("%s\n", qPrintable(name));
    };

    ui->Edit17->setText("sim0");
    ui->Button12->click(); // "Connect..."
    ui->PageControl1->setCurrentIndex(1);
    Enter(ui->Edit4, "disc 7");
    Enter(ui->Edit8, "K. Weber");
    Enter(ui->Edit11, "78.540");
    shoot("sample-disc7");
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    ui->Button6->click(); // "Read New Spectrum"
    Enter(ui->Edit1, "1800");
    Enter(ui->Edit2, "2400");
    dialogs.MessageAnswers = {ModalResult::mrOK};
    ui->Button10->click(); // "Coupling Factor"
    shoot("measured-disc7");
    ui->Button2->click(); // "Add Measured Data"
    form.WaitForResultsDb();

    ui->PageControl1->setCurrentIndex(1);
    Enter(ui->Edit4, "disc 9");
    Enter(ui->Edit11, "100.000");
    shoot("sample-disc9-typed");
    ui->PageControl1->setCurrentWidget(form.findChild<QWidget*>("TabSheetResults"));
    form.resultsPage().Refresh();
    form.resultsPage().WaitIdle();
    shoot("results-page");
    const QString id = [&] {
        ResultsLocation where;
        where.Path = appDir.file("results.sqlite");
        ResultsDb d(where);
        return d.Query({}, 1).at(0).Id;
    }();
    form.resultsPage().OpenRecord(id);
    form.resultsPage().WaitIdle();
    shoot("record-disc7-opened");
    ui->PageControl1->setCurrentIndex(1);
    shoot("sample-still-disc9");
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    ui->Button6->click(); // the station's next sample
    Enter(ui->Edit1, "1800");
    Enter(ui->Edit2, "2400");
    dialogs.MessageAnswers = {ModalResult::mrOK};
    ui->Button10->click();
    shoot("measured-disc9");
    ui->Button2->click();
    form.WaitForResultsDb();
    Enter(ui->Edit7, "200000");
    ui->Button6->click();
    shoot("spot-refused");
    for (const AskedMessage& m : dialogs.Messages)
        std::printf("message: %s\n", qPrintable(m.Text));
    ResultsLocation where;
    where.Path = appDir.file("results.sqlite");
    ResultsDb d(where);
    for (const ResultRecord& r : d.Query({}, 10)) {
        const auto full = d.Find(r.Id);
        std::printf("record: %s, %s, area %g, C %g, eps %g, keff %g, osc %g V\n", qPrintable(full->Sample),
                    qPrintable(full->Operator), full->AreaMM2.value_or(-1), full->CNF.value_or(-1),
                    full->EpsRel.value_or(-1), full->KEffPercent.value_or(-1), full->OscLevelV.value_or(-1));
    }
    session.records.ProtocolDirty = false;
    return ok ? 0 : 1;
}
