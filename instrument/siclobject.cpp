/*
 * Turns text commands and list queries into calls on the instrument library. The text, time-out,
 * clear and version calls leave their return code in Status, where the next one overwrites it, so
 * it has to be read straight after the call it belongs to. OpenDevice hands out the id that the
 * other device calls take; the object keeps no copy, so the caller holds it until CloseDevice.
 */
#include "instrument/siclobject.h"

#include "instrument/sicl.h"

#include <algorithm>
#include <vector>

TSicl::TSicl(const std::string& interfaceName, std::int32_t timeoutMs)
    : InterfaceName(interfaceName), Timeout(timeoutMs), Terminator("\r\n") {}

std::int32_t TSicl::OpenDevice(std::int32_t address, std::int32_t& id) {
    const std::string text = InterfaceName + "," + std::to_string(address);
    // an address that does not fit is not cut down to one that might reach
    // another device: nothing is opened
    id = text.size() <= kMaxAddressText ? iopen(text.c_str()) : 0;
    // The time-out is set before the clear so that it already bounds the clear.
    if (id != 0) {
        SetTimeout(id, Timeout);
        if (Status == 0) ClearDevice(id);
    } else {
        Status = 0;
    }
    LibraryVersion(); // its return code becomes the status
    return id;
}

void TSicl::WriteText(std::int32_t id, const std::string& command) {
    // The terminator counts towards the limit: with CR LF, a command of 253 characters just fits.
    const std::string line = command + Terminator;
    // a command that does not fit is refused whole rather than sent cut off
    if (line.size() > kMaxCommandText) {
        Status = I_ERR_PARAM;
        return;
    }
    unsigned long sent = 0;
    Status = iwrite(id, line.data(), line.size(), 1, &sent);
}

std::string TSicl::ReadText(std::int32_t id, std::string& reply) {
    char buf[kReadBuffer];
    int reason = 0;
    unsigned long count = 0;
    Status = iread(id, buf, sizeof buf, &reason, &count);
    // On failure reply holds error text, so only Status tells it from a real answer.
    if (Status == 0)
        reply.assign(buf, std::min<unsigned long>(count, sizeof buf));
    else
        ErrorText(reply);
    return reply;
}

int TSicl::ReadReals(std::int32_t id, int count, std::span<double> values) {
    const int n = std::clamp(count, 0, std::min<int>(kMaxReals, static_cast<int>(values.size())));
    if (n == 0) return I_ERR_PARAM;
    // For n = 3 the format is "%,6lf" and elements 0, 2 and 4 are kept. The zeros matter because
    // the scan leaves unread elements untouched.
    std::vector<double> pairs(2 * static_cast<std::size_t>(n), 0.0);
    const int status = iscanf(id, ListFormat(n).c_str(), pairs.data());
    for (int i = 0; i < n; ++i)
        values[i] = pairs[2 * static_cast<std::size_t>(i)];
    return status;
}

void TSicl::SetTimeout(std::int32_t id, std::int32_t ms) {
    Status = itimeout(id, ms);
}

void TSicl::ClearDevice(std::int32_t id) {
    Status = iclear(id);
}

std::string TSicl::ErrorText(std::string& text) const {
    if (Status > 0)
        text = igeterrstr(Status);
    else if (Status == 0)
        text = "no error";
    else if (Status == -1)
        text = "card is open!";
    else if (Status == -2)
        text = "card is not open!";
    else
        text = "no entry in error list";
    return text;
}

std::int32_t TSicl::LibraryVersion() {
    int lib = 0, impl = 0;
    Status = iversion(&lib, &impl);
    LibVersion = lib;
    ImplVersion = impl;
    return LibVersion;
}

void TSicl::CloseDevice(std::int32_t id) {
    if (id != 0) iclose(id);
}

std::string TSicl::ListFormat(int count) {
    return "%," + std::to_string(2 * count) + "lf";
}
