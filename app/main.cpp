/*
 * Runs the optional splash to its end, then builds the signal watcher, session, dialogs and main
 * window, connects the ways to end the program to the form, and enters the event loop. The loop's
 * return code becomes the exit code.
 */
#include "app/aboutbox.h"
#include "app/form1.h"
#include "app/programicon.h"
#include "app/qtdialogs.h"
#include "app/session.h"
#include "app/splash.h"
#include "base/endsignals.h"

#include <QApplication>
#include <QSessionManager>
#include <csignal>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarvex"));
    QApplication::setDesktopFileName(DesktopFileName());
    QApplication::setWindowIcon(ProgramIcon());

    if (SplashWanted()) {
        TSplashScreen splash;
        splash.exec();
    }

    // A shutdown, a logout or a closed terminal ends the program as "Exit"
    // does, without questions: backups, analyzer closed.
    EndSignals endSignals({SIGTERM, SIGHUP});
    Session session;
    QtDialogs dialogs;
    TForm1Options options{QApplication::applicationFilePath(), QApplication::arguments().mid(1)};
    int rc = 0;
    {
        // Given session and dialogs, so it must be destroyed before them.
        TForm1 form(session, dialogs, options);
        dialogs.SetParent(&form);
        TAboutBox about;
        QObject::connect(&form, &TForm1::aboutRequested, &about, &TAboutBox::ShowNonModal);
        QObject::connect(&endSignals, &EndSignals::received, &form, &TForm1::EndWithoutQuestions);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { form.EndWithoutQuestions(); });
        endSignals.Listen();
        form.show();
        rc = QApplication::exec();
        // The form is destroyed at the end of this block while dialogs lives on, so the pointer to
        // it is cleared first.
        dialogs.SetParent(nullptr);
    }
    return rc;
}
