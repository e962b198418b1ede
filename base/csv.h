#pragma once
// CSV cells as the program's exports write them (RFC 4180): a text in quotes
// when it holds a separator, a quote or a line break, its quotes doubled.

#include <QString>

QString CsvText(const QString& text);
