// quarvex-cli: batch work on diagram files without the main window.
#include "cli/clicommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt names the runtime folder it falls back to when XDG_RUNTIME_DIR is unset,
// on every start; the tool never uses that folder, so the note is only noise
// on standard error.
void DropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    previousHandler = qInstallMessageHandler(DropRuntimeFolderNote);
    // Past a file-size limit a write fails with "File too large", which the
    // command reports, instead of the signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Only drawing commands need fonts and a paint platform; no window is
    // ever shown, so they draw off-screen unless told otherwise.
    std::unique_ptr<QCoreApplication> app;
    if (CommandDraws(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCli(app->arguments().mid(1), out, err);
}
