#pragma once
// quarvex-cli evaluate: the window's evaluation of a diagram, as JSON.

class CliArgs;
class QTextStream;

int EvaluateCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
