#pragma once
// The analyzer command layer: the few calls through which the program talks
// to the 4294A. Each acts on a session object and device id - the session's
// Sicl object and DeviceId, or a Device taken from them - and does nothing at
// all while there is no session object.

#include <cstdint>
#include <span>
#include <string>

struct MeasuringState;
class TSicl;

namespace hp4294 {
constexpr int kDefaultTimeoutMs = 2000; // the device time-out outside WaitComplete
constexpr int kSweepTimeoutMs = 30000;  // what callers wait for a sweep, preset or compensation

// The analyzer as the calls reach it. The measuring sequences take one from
// the session when they start, so that they need not touch the session.
struct Device {
    TSicl* Sicl = nullptr;
    std::int32_t Id = 0;
};
Device DeviceOf(const MeasuringState& session);
} // namespace hp4294

// Sets the time-out, sends "*OPC?", waits for the reply, sets 2000 ms again.
void WaitComplete(const hp4294::Device& device, int timeoutMs);
// Sends the command in upper case.
void SendCommand(const hp4294::Device& device, const std::string& command);
// Sends name + "?" and reads the reply as a number into value (ParseReal).
double QueryReal(const hp4294::Device& device, const std::string& name, double& value);
// "TRAC A" for "a"/"A", otherwise "TRAC B"; then "OUTPDTRC?" and count values.
// True when all of them arrived; values that did not arrive are 0.
bool ReadTrace(const hp4294::Device& device, const std::string& trace, std::span<double> values,
               int count = 401);
// "STAR " and "STOP " with the frequencies in Hz (kHz given).
void SetSweepRange(const hp4294::Device& device, double startKHz, double stopKHz);
// "TRAC A", "FMT LOGY"/"FMT LINY", "TRAC B", "FMT LOGY"/"FMT LINY".
void SetTraceScales(const hp4294::Device& device, bool logA, bool logB);

// The same on the measuring state's analyzer.
void WaitComplete(MeasuringState& session, int timeoutMs);
void SendCommand(MeasuringState& session, const std::string& command);
double QueryReal(MeasuringState& session, const std::string& name, double& value);
bool ReadTrace(MeasuringState& session, const std::string& trace, std::span<double> values, int count = 401);
void SetSweepRange(MeasuringState& session, double startKHz, double stopKHz);
void SetTraceScales(MeasuringState& session, bool logA, bool logB);
