#pragma once
// quarvex-cli report: the window's printed report of a diagram or data table,
// as a PDF file.

#include <QStringList>

class QTextStream;

int ReportCommand(const QStringList& args, QTextStream& err);
