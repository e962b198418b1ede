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
