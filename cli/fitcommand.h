#pragma once
// quarvex-cli fit: the equivalent-circuit fit of one resonance of a diagram, as JSON.

class CliArgs;
class QTextStream;

int FitCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
