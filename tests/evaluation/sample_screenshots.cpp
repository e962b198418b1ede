// Pictures of the "Sample" page with the ring chosen and its inner diameter
// entered, and of the "Measurement" page with spot values evaluated:
//   QT_QPA_PLATFORM=offscreen sample_screenshots <folder>
// Not a test; ctest does not run it.
#include "app/form1.h"
#include "app/session.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.show();
    Ui::TForm1* ui = form.ui();
    ui->PageControl1->setCurrentIndex(1);
    ui->Edit4->setText("Ring R12/5: batch 7");
    form.Edit4Exit();
    ui->ComboBox3->setCurrentIndex(3);
    form.ComboBox3Change();
    ui->Edit5->setText("0");
    form.Edit5Exit();
    session.results.SpotZ = 159154.943;
    session.results.SpotTheta = -89;
    form.EvaluateSpot(true);
    bool ok = true;
    for (const int page : {1, 2}) {
        ui->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/sample-page%2.png").arg(dir).arg(page + 1);
        ok = form.grab().save(name) && ok;
        std::printf("%s\n", qPrintable(name));
    }
    return ok ? 0 : 1;
}
