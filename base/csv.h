#pragma once
// CSV cells as the program's exports write them (RFC 4180): a text in quotes
// when it holds a separator, a quote or a line break, its quotes doubled. A
// text a spreadsheet would run as a formula (one that begins with "=", "+",
// "-", "@", a tab or a carriage return) gets an apostrophe in front, which
// spreadsheets show as text and do not run.

#include <QString>

QString CsvText(const QString& text);
