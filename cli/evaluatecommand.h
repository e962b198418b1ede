#pragma once
// quarvex-cli evaluate: the window's evaluation of a diagram, as JSON.

#include <QStringList>

class QTextStream;

int EvaluateCommand(const QStringList& args, QTextStream& out, QTextStream& err);
