// quarvex-cli-draw: quarvex-cli's drawing commands (export, report), on a
// QGuiApplication. quarvex-cli replaces itself by this program with the same
// arguments; it runs the whole command table.
#include "cli/clicommands.h"

#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace {

QtMessageHandler previousHandler = nullptr;

// As in quarvex-cli: Qt's note on the missing runtime folder is only noise.
void DropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    previousHandler = qInstallMessageHandler(DropRuntimeFolderNote);
    std::signal(SIGXFSZ, SIG_IGN);
    // No window is ever shown: draw off-screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCli(app.arguments().mid(1), out, err);
}
