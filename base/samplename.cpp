/*
 * Swaps characters one for one, so the length stays but different names can become equal.
 */
#include "base/samplename.h"

QString FileSafeName(const QString& name) {
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    QString safe = name;
    for (QChar& c : safe)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = u'_';
    return safe;
}
