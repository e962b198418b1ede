/*
 * Turns analyzer operations into short text messages sent through a TSicl session, and reads the
 * replies back as numbers. The functions taking a Device do the work; those taking a
 * MeasuringState build a Device from the session and pass it on. Trace selection is state kept in
 * the analyzer, so a command about a trace must follow the TRAC that selects it.
 */
#include "instrument/hp4294.h"

#include "base/misc.h"
#include "instrument/measuringstate.h"
#include "instrument/siclobject.h"

#include <cctype>

namespace {

std::string Upper(std::string s) {
    // std::toupper is undefined for negative values other than EOF, so a char above 127 has to
    // pass through unsigned char first.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

hp4294::Device hp4294::DeviceOf(const MeasuringState& session) {
    // The pointer is borrowed: a Device does not keep the session object alive, and it keeps the
    // old id when DeviceId changes later.
    return Device{session.Sicl.get(), session.DeviceId};
}

void WaitComplete(const hp4294::Device& device, int timeoutMs) {
    if (!device.Sicl) return;
    TSicl& sicl = *device.Sicl;
    sicl.SetTimeout(device.Id, timeoutMs);
    sicl.WriteText(device.Id, "*OPC?");
    // The reply serves only as the signal of completion, but it must be read so that it is not
    // taken for the answer to the next query.
    std::string reply;
    sicl.ReadText(device.Id, reply);
    sicl.SetTimeout(device.Id, hp4294::kDefaultTimeoutMs);
}

void SendCommand(const hp4294::Device& device, const std::string& command) {
    if (!device.Sicl) return;
    device.Sicl->WriteText(device.Id, Upper(command));
}

double QueryReal(const hp4294::Device& device, const std::string& name, double& value) {
    if (!device.Sicl) return value;
    // Unlike SendCommand, this sends the name in the caller's case.
    device.Sicl->WriteText(device.Id, name + "?");
    std::string reply;
    device.Sicl->ReadText(device.Id, reply);
    value = ParseReal(reply);
    return value;
}

bool ReadTrace(const hp4294::Device& device, const std::string& trace, std::span<double> values, int count) {
    if (!device.Sicl) return false;
    device.Sicl->WriteText(device.Id, Upper(trace) == "A" ? "TRAC A" : "TRAC B");
    // The query names no trace, so it relies on the TRAC sent just before.
    device.Sicl->WriteText(device.Id, "OUTPDTRC?");
    return device.Sicl->ReadReals(device.Id, count, values) == 0;
}

void SetSweepRange(const hp4294::Device& device, double startKHz, double stopKHz) {
    if (!device.Sicl) return;
    // For example, 0.04 kHz is sent as 40 Hz.
    device.Sicl->WriteText(device.Id, "STAR " + FormatFixed(6, 3, startKHz * 1000));
    device.Sicl->WriteText(device.Id, "STOP " + FormatFixed(6, 3, stopKHz * 1000));
}

void SetTraceScales(const hp4294::Device& device, bool logA, bool logB) {
    if (!device.Sicl) return;
    SendCommand(device, "TRAC A");
    // FMT carries no trace name and acts on the selected trace, so the TRAC/FMT pairs must stay in
    // this order; trace B is left selected.
    SendCommand(device, logA ? "FMT LOGY" : "FMT LINY");
    SendCommand(device, "TRAC B");
    SendCommand(device, logB ? "FMT LOGY" : "FMT LINY");
}

void WaitComplete(MeasuringState& session, int timeoutMs) {
    WaitComplete(hp4294::DeviceOf(session), timeoutMs);
}

void SendCommand(MeasuringState& session, const std::string& command) {
    SendCommand(hp4294::DeviceOf(session), command);
}

double QueryReal(MeasuringState& session, const std::string& name, double& value) {
    return QueryReal(hp4294::DeviceOf(session), name, value);
}

bool ReadTrace(MeasuringState& session, const std::string& trace, std::span<double> values, int count) {
    return ReadTrace(hp4294::DeviceOf(session), trace, values, count);
}

void SetSweepRange(MeasuringState& session, double startKHz, double stopKHz) {
    SetSweepRange(hp4294::DeviceOf(session), startKHz, stopKHz);
}

void SetTraceScales(MeasuringState& session, bool logA, bool logB) {
    SetTraceScales(hp4294::DeviceOf(session), logA, logB);
}
