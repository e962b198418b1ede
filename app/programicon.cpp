/*
 * Builds the window icon from one built-in picture per size and supplies the desktop file name.
 */
#include "app/programicon.h"

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/artwork/icons/quarvex-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString DesktopFileName() {
    return QStringLiteral(QUARVEX_APP_ID);
}
