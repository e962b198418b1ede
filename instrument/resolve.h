#pragma once
// Host-name look-up bounded by a deadline: the C library's getaddrinfo can
// wait for a slow name server far longer than any time-out of ours.

#include "instrument/timeout.h"

#include <functional>
#include <memory>
#include <netdb.h>
#include <string>

namespace sicl {

struct AddrInfoFree {
    void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

// The addresses of host:port for a TCP connection. A numeric address is read
// at once; a name is looked up on a thread of its own, waited for until the
// deadline. status: 0, I_ERR_NODEV (unknown name) or I_ERR_TIMEOUT.
AddrList ResolveTcp(const std::string& host, int port, const Deadline& deadline, int& status);

// Replaces the look-up of names (getaddrinfo) for tests; empty restores it.
using NameLookup =
    std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** out)>;
void SetNameLookupForTests(NameLookup lookup);

} // namespace sicl
