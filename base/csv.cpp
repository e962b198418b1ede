/*
 * The apostrophe goes in before the quoting, so "=1,2" becomes "'=1,2" with the apostrophe inside
 * the quotes.
 */
#include "base/csv.h"

#include <QRegularExpression>

QString CsvText(const QString& text) {
    static const QRegularExpression special("[,\"\r\n]");
    static const QRegularExpression formula("^[=+\\-@\t\r]");
    QString cell = text.contains(formula) ? '\'' + text : text;
    if (!cell.contains(special)) return cell;
    return '"' + cell.replace("\"", "\"\"") + '"';
}
