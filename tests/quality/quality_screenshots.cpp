// Pictures of the "Sample" page with a sample type chosen and of the
// "Measurement" page with its verdicts, one of them DEFECT:
//   QT_QPA_PLATFORM=offscreen quality_screenshots <folder>
// Not a test; ctest does not run it.
#include "app/form1.h"
#include "app/session.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

// Writes a catalogue of two sample types into a temporary folder, opens the main window on it and
// saves a picture of two tab pages in the folder named by the first argument, or in the current
// one. The results are put into the session before the type is chosen, so they are already there
// when the handler runs. The exit code is 0 only if both pictures were saved.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    TempAppDir appDir;
    QFile catalogue(appDir.file("QC.txt"));
    if (!catalogue.open(QIODevice::WriteOnly)) return 1;
    catalogue.write(
        "PZT-A\r\n12.500000000\r\n1.250000000\r\n150.000000000\r\n15.000000000\r\n60.000000000\r\n"
        "6.000000000\r\n\r\nPZT-B\r\n2.000000000\r\n0.200000000\r\n40.000000000\r\n4.000000000\r\n"
        "45.000000000\r\n4.500000000\r\n\r\n");
    catalogue.close();
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.show();
    Ui::TForm1* ui = form.ui();
    session.results.CapacitanceNF = 13.9; // above 12.5 + 1.25
    session.results.LossTangentE4 = 148;
    session.results.KEffPercent = 61.2;
    ui->ComboBox2->setCurrentIndex(1);
    form.ComboBox2Change();
    ui->CheckBox15->setChecked(true);
    bool ok = true;
    for (const int page : {1, 2}) {
        ui->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/quality-page%2.png").arg(dir).arg(page + 1);
        // The save stands before "&& ok", so the second page is still tried after the first has
        // failed.
        ok = form.grab().save(name) && ok;
        std::printf("%s\n", qPrintable(name));
    }
    for (const AskedMessage& m : dialogs.Messages)
        std::printf("message: %s\n", qPrintable(m.Text));
    return ok ? 0 : 1;
}
