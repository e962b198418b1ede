/*
 * Shows exceptions in error boxes and runs lists of steps in order; RunSteps ignores Guarded's
 * result, so a failure skips nothing after it.
 */
#include "app/guard.h"

void ShowException(Dialogs& dialogs, const std::exception& e) {
    dialogs.MessageDlg(QString::fromLocal8Bit(e.what()), MsgKind::Error, mbOK);
}

void ShowUnknownException(Dialogs& dialogs) {
    dialogs.MessageDlg(QStringLiteral("Unknown error"), MsgKind::Error, mbOK);
}

void RunSteps(Dialogs& dialogs, std::initializer_list<std::function<void()>> steps) {
    for (const auto& step : steps)
        Guarded(dialogs, step);
}
