#pragma once
// quarvex-cli measure: a new spectrum from the analyzer, as the window's
// "Read New Spectrum" reads it, saved as a diagram.

#include "measurement/measurement.h"

#include <atomic>

class CliArgs;
class QTextStream;

// Exit status of a measurement stopped by Ctrl-C (SIGINT); one stopped by
// SIGTERM ends with 143, as the shell counts signals.
constexpr int kCliStopped = 130;

// `args` as the command table checked them. Ends early, writing nothing,
// once *stop becomes true; MeasureCommand passes a flag that SIGINT and
// SIGTERM set.
// With `measured`, the measurement saved, with the conditions the analyzer
// measured under (measure --record stores them).
int Measure(const CliArgs& args, QTextStream& out, QTextStream& err, const std::atomic<bool>& stop,
            Measurement* measured = nullptr);
