#pragma once
// Portmapper query of the VXI-11 transport, open to tests.

#include "instrument/timeout.h"

#include <string>

namespace sicl {

// Asks the portmapper at host:pmapPort (TCP) for the core channel's TCP port.
// Returns 0 and the port, or a SICL status.
int QueryCorePort(const std::string& host, int pmapPort, const Deadline& deadline, int& port);

} // namespace sicl
