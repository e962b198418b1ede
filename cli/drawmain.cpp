// quarvex-cli-draw: quarvex-cli's drawing commands (export, report), on a
// QGuiApplication. quarvex-cli replaces itself by this program with the same
// arguments; it runs the whole command table.
#include "cli/clicommands.h"
#include "cli/messagefilter.h"

#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    InstallCliMessageFilter();
    std::signal(SIGXFSZ, SIG_IGN);
    // No window is ever shown: draw off-screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return FinishOutput(RunCli(app.arguments().mid(1), out, err), out, err);
}
