// Saves a picture of every page of the main window and of the splash and
// About windows, for looking at the layout:
//   QT_QPA_PLATFORM=offscreen quarvex_screenshots <folder>
// Not a test; ctest does not run it.
#include "app/aboutbox.h"
#include "app/form1.h"
#include "app/qtdialogs.h"
#include "app/session.h"
#include "app/splash.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    TempAppDir appDir;
    Session session;
    QtDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.show();
    QApplication::processEvents();
    QTabWidget* pages = form.ui()->PageControl1;
    bool ok = true;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/page%2.png").arg(dir).arg(i + 1);
        ok = form.grab().save(name) && ok;
        std::printf("%s\n", qPrintable(name));
    }
    // the widest states in use: a ring's diameters, long results and verdicts
    Ui::TForm1* ui = form.ui();
    ui->Label11->setText("Outer Diameter [mm]");
    ui->Label13->setText("Inner Diameter [mm]");
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label11, ui->Edit10, ui->Label13, ui->Edit5})
        w->show();
    for (QLabel* result : {ui->Label24, ui->Label25, ui->Label27, ui->Label28, ui->Label29, ui->Label30,
                           ui->Label26, ui->Label31})
        result->setText("110000.123456");
    for (QLabel* verdict : {ui->Label39, ui->Label40, ui->Label35})
        verdict->setText("DEFECT");
    for (const int page : {1, 2}) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        ok = form.grab().save(QStringLiteral("%1/page%2-filled.png").arg(dir).arg(page + 1)) && ok;
    }

    TAboutBox about;
    about.ShowNonModal();
    QApplication::processEvents();
    ok = about.grab().save(dir + QStringLiteral("/about.png")) && ok;
    TSplashScreen splash;
    splash.show();
    QApplication::processEvents();
    ok = splash.grab().save(dir + QStringLiteral("/splash.png")) && ok;
    return ok ? 0 : 1;
}
