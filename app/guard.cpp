#include "app/guard.h"

void ShowException(Dialogs& dialogs, const std::exception& e) {
    dialogs.MessageDlg(QString::fromLocal8Bit(e.what()), MsgKind::Error, mbOK);
}

void ShowUnknownException(Dialogs& dialogs) {
    dialogs.MessageDlg(QStringLiteral("Unknown error"), MsgKind::Error, mbOK);
}
