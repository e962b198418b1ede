#pragma once
// The analyzer command layer: the few calls through which the program talks
// to the 4294A. Each acts on the session's Sicl object and DeviceId and does
// nothing at all while there is no Sicl object.

#include <span>
#include <string>

struct Session;

namespace hp4294 {
constexpr int kDefaultTimeoutMs = 2000; // the device time-out outside WaitComplete
constexpr int kSweepTimeoutMs = 30000;  // what callers wait for a sweep, preset or compensation
} // namespace hp4294

// Sets the time-out, sends "*OPC?", waits for the reply, sets 2000 ms again.
void WaitComplete(Session& session, int timeoutMs);
// Sends the command in upper case.
void SendCommand(Session& session, const std::string& command);
// Sends name + "?" and reads the reply as a number into value (ParseReal).
double QueryReal(Session& session, const std::string& name, double& value);
// "TRAC A" for "a"/"A", otherwise "TRAC B"; then "OUTPDTRC?" and count values.
// True when all of them arrived; values that did not arrive are 0.
bool ReadTrace(Session& session, const std::string& trace, std::span<double> values, int count = 401);
// "STAR " and "STOP " with the frequencies in Hz (kHz given).
void SetSweepRange(Session& session, double startKHz, double stopKHz);
// "TRAC A", "FMT LOGY"/"FMT LINY", "TRAC B", "FMT LOGY"/"FMT LINY".
void SetTraceScales(Session& session, bool logA, bool logB);
