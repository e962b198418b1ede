#pragma once
// quarvex-cli constants: material constants from a set of measured standard
// resonators (disc, bar, rod, thickness plate, shear plate), as JSON or CSV.

#include "evaluation/materialconstants.h"
#include "evaluation/resonatormeasurement.h"

#include <QString>
#include <map>

class CliArgs;
class QTextStream;

// One resonator as the command line gives it: "FILE:D=10,t=1,sigma=0.31".
struct ResonatorOption {
    QString File;
    std::map<QString, double> Values; // by key, as typed (mm, mm², sigma, eps11, kHz)
};

// The keys a shape takes: its dimensions, then from, to and spot (kHz).
QStringList ResonatorKeys(ResonatorShape shape);

// Reads "FILE:KEY=VALUE,..." (the last ":" ends the file name). Throws
// CliUsageError naming the option for text that is not of that form, an
// unknown or repeated key, or a value that is not a number.
ResonatorOption ParseResonatorOption(ResonatorShape shape, const QString& text);

int ConstantsCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
