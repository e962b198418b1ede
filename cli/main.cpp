// quarvex-cli: batch work on diagram files without the main window. Commands
// that draw nothing run here on a QCoreApplication, without Qt Gui; drawing
// commands are handed to quarvex-cli-draw (drawmain.cpp).
#include "cli/clicommands.h"
#include "cli/handover.h"
#include "cli/messagefilter.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (CommandDraws(args)) return HandOverToDrawProgram(argv);
    InstallCliMessageFilter();
    // Past a file-size limit a write fails with "File too large", which the
    // command reports, instead of the signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return FinishOutput(RunCliWith(app.arguments().mid(1), out, err, nullptr), out, err);
}
