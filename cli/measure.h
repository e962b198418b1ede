#pragma once
// quarvex-cli measure: a new spectrum from the analyzer, as the window's
// "Read New Spectrum" reads it, saved as a diagram.

#include <atomic>

class CliArgs;
class QTextStream;

// Exit status of a measurement stopped by Ctrl-C (SIGINT); one stopped by
// SIGTERM ends with 143, as the shell counts signals.
constexpr int kCliStopped = 130;

// The analyzer's settings a measurement ran with.
struct MeasureConditions {
    int Averaging = 1; // 1: averaging off
    double OscLevelV = 0;
    double BiasV = 0; // 0: bias off
};

// `args` as the command table checked them. Ends early, writing nothing,
// once *stop becomes true; MeasureCommand passes a flag that SIGINT and
// SIGTERM set.
// With `used`, the settings are read back from the analyzer after the
// sweeps (measure --record stores them).
int Measure(const CliArgs& args, QTextStream& out, QTextStream& err, const std::atomic<bool>& stop,
            MeasureConditions* used = nullptr);
