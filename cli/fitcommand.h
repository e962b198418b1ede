#pragma once
// quarvex-cli fit: the equivalent-circuit fit of one resonance of a diagram, as JSON.

#include <QStringList>

class QTextStream;

int FitCommand(const QStringList& args, QTextStream& out, QTextStream& err);
