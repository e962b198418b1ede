#include "instrument/hp4294.h"

#include "app/misc.h"
#include "app/session.h"
#include "instrument/siclobject.h"

#include <cctype>

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void WaitComplete(Session& session, int timeoutMs) {
    if (!session.Sicl) return;
    TSicl& sicl = *session.Sicl;
    sicl.SetTimeout(session.DeviceId, timeoutMs);
    sicl.WriteText(session.DeviceId, "*OPC?");
    std::string reply;
    sicl.ReadText(session.DeviceId, reply);
    sicl.SetTimeout(session.DeviceId, hp4294::kDefaultTimeoutMs);
}

void SendCommand(Session& session, const std::string& command) {
    if (!session.Sicl) return;
    session.Sicl->WriteText(session.DeviceId, Upper(command));
}

double QueryReal(Session& session, const std::string& name, double& value) {
    if (!session.Sicl) return value;
    session.Sicl->WriteText(session.DeviceId, name + "?");
    std::string reply;
    session.Sicl->ReadText(session.DeviceId, reply);
    value = ParseReal(reply);
    return value;
}

bool ReadTrace(Session& session, const std::string& trace, std::span<double> values, int count) {
    if (!session.Sicl) return false;
    session.Sicl->WriteText(session.DeviceId, Upper(trace) == "A" ? "TRAC A" : "TRAC B");
    session.Sicl->WriteText(session.DeviceId, "OUTPDTRC?");
    return session.Sicl->ReadReals(session.DeviceId, count, values) == 0;
}

void SetSweepRange(Session& session, double startKHz, double stopKHz) {
    if (!session.Sicl) return;
    session.Sicl->WriteText(session.DeviceId, "STAR " + FormatFixed(6, 3, startKHz * 1000));
    session.Sicl->WriteText(session.DeviceId, "STOP " + FormatFixed(6, 3, stopKHz * 1000));
}

void SetTraceScales(Session& session, bool logA, bool logB) {
    if (!session.Sicl) return;
    SendCommand(session, "TRAC A");
    SendCommand(session, logA ? "FMT LOGY" : "FMT LINY");
    SendCommand(session, "TRAC B");
    SendCommand(session, logB ? "FMT LOGY" : "FMT LINY");
}
