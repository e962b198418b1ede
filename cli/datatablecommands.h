#pragma once
class CliArgs;
class QTextStream;

// totext FILE.dia OUT.txt [--sample S] [--operator S] [--material S] [--notes S] [--visible]
int ToTextCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
// fromtext FILE.txt OUT.dia
int FromTextCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
