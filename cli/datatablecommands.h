#pragma once
#include <QStringList>

class QTextStream;

// totext FILE.dia OUT.txt [--sample S] [--operator S] [--material S] [--notes S] [--visible]
int ToTextCommand(const QStringList& args, QTextStream& err);
// fromtext FILE.txt OUT.dia
int FromTextCommand(const QStringList& args, QTextStream& err);
