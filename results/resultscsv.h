#pragma once
// The records as CSV (quarvex-cli results export, the Results page's "Export
// CSV..."): a header of the field names, one line per record, CR LF; numbers
// with "." in their shortest exact form, a missing value empty, a text in
// quotes when it holds a comma, a quote or a line break.

#include "results/resultsdb.h"

#include <QJsonValue>
#include <QString>

class QIODevice;

// The record's time as local time with its offset, ISO 8601.
QString RecordLocalTime(qint64 ms);
// A field's value: a text as it is, a number, a verdict's name, null when missing.
QJsonValue RecordValue(const ResultRecord& r, const RecordField& f);

QString ResultsCsvHeader();
QString ResultsCsvRow(const ResultRecord& r);
// Writes the header and every matching record in that order; returns how many.
qint64 WriteResultsCsv(ResultsDb& db, const ResultsFilter& f, const ResultsOrder& order, QIODevice& out);
