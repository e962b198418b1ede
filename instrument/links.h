#pragma once
// The transports' link factories. Each returns a connected link, or null with
// a status.

#include "instrument/address.h"
#include "instrument/link.h"

#include <memory>
#include <string>

namespace sicl {

std::unique_ptr<Link> OpenSimulatorLink(const Address& address, int& status);
std::unique_ptr<Link> OpenSocketLink(const Address& address, const Deadline& deadline, int& status);
std::unique_ptr<Link> OpenAdapterLink(const Address& address, const Deadline& deadline, int& status);
std::unique_ptr<Link> OpenVxi11Link(const Address& address, const Deadline& deadline, int& status);
std::unique_ptr<Link> OpenGpibLink(const Address& address, long timeoutMs, int& status);

// Opens a session over a link made elsewhere (tests, fuzzing); label names it
// in the transcript.
int OpenLink(std::unique_ptr<Link> link, const std::string& label);

} // namespace sicl
