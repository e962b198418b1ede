#pragma once
// What the commands share in reading their arguments.
#include "evaluation/coupling.h"

#include <QString>
#include <map>
#include <optional>

class QTextStream;

// A number as typed on the command line: decimal point, whatever the locale;
// nothing for other text and for infinities.
std::optional<double> CliNumber(const QString& text);

// The vibration modes by their names on the command line: k31, k33, kt, k15, kp.
const std::map<QString, VibrationMode>& CliModes();

// Writes "quarvex-cli: PROBLEM" to err and returns the usage status.
int CliRefuse(QTextStream& err, const QString& problem);
