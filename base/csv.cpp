#include "base/csv.h"

#include <QRegularExpression>

QString CsvText(const QString& text) {
    static const QRegularExpression special("[,\"\r\n]");
    if (!text.contains(special)) return text;
    QString quoted = text;
    return '"' + quoted.replace("\"", "\"\"") + '"';
}
