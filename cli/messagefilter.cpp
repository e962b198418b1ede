#include "cli/messagefilter.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt names that folder on every start; the tool never uses it, so the note is
// only noise on standard error.
void DropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

void InstallCliMessageFilter() {
    previousHandler = qInstallMessageHandler(DropRuntimeFolderNote);
}
