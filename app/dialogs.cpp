/*
 * Helpers for file dialogs that work on text alone.
 */
#include "app/dialogs.h"

#include <QFileInfo>

QList<QPair<QString, QString>> ParseFilterList(const QString& filter) {
    QList<QPair<QString, QString>> out;
    const QStringList parts = filter.split(u'|');
    // Steps by whole pairs; an unpaired last part is dropped, so "A|*.a|B" gives one pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts[i], parts[i + 1]});
    return out;
}

QString ApplyDefaultExt(const QString& fileName, const QString& defaultExt) {
    if (fileName.isEmpty() || defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + defaultExt;
}
