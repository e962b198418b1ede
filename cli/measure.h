#pragma once
// quarvex-cli measure: a new spectrum from the analyzer, as the window's
// "Read New Spectrum" reads it, saved as a diagram.

#include <QStringList>
#include <atomic>

class QTextStream;

// Exit status of a measurement stopped by Ctrl-C (SIGINT); one stopped by
// SIGTERM ends with 143, as the shell counts signals.
constexpr int kCliStopped = 130;

// `args` after the word "measure". Ends early, writing nothing, once *stop
// becomes true; RunCli passes a flag that SIGINT and SIGTERM set.
int Measure(const QStringList& args, QTextStream& out, QTextStream& err, const std::atomic<bool>& stop);
