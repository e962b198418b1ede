#include "app/aboutbox.h"
#include "app/form1.h"
#include "app/programicon.h"
#include "app/qtdialogs.h"
#include "app/session.h"
#include "app/splash.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarvex"));
    QApplication::setDesktopFileName(DesktopFileName());
    QApplication::setWindowIcon(ProgramIcon());

    if (SplashWanted()) {
        TSplashScreen splash;
        splash.exec();
    }

    Session session;
    QtDialogs dialogs;
    TForm1Options options{QApplication::applicationFilePath(), QApplication::arguments().mid(1)};
    int rc = 0;
    {
        TForm1 form(session, dialogs, options);
        dialogs.SetParent(&form);
        TAboutBox about;
        QObject::connect(&form, &TForm1::aboutRequested, &about, &TAboutBox::ShowNonModal);
        form.show();
        rc = QApplication::exec();
        dialogs.SetParent(nullptr);
    }
    return rc;
}
