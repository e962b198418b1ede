#pragma once
// A transport's connection to one device. The session layer (sicl.cpp) keeps
// the buffering and the formats; a link only moves bytes.

#include "instrument/timeout.h"

#include <cstddef>
#include <string>

namespace sicl {

class Link {
  public:
    virtual ~Link() = default;
    // Sends the bytes; end sets the END indicator with the last byte.
    virtual int Write(const std::string& data, bool end, const Deadline& deadline) = 0;
    // Appends at least one and at most max bytes to out, waiting until the
    // deadline; end tells that the device's END indicator came with the last byte.
    virtual int Read(std::string& out, std::size_t max, bool& end, const Deadline& deadline) = 0;
    virtual int Clear(const Deadline& deadline) = 0;
    // Called by itimeout, for transports that tell the device or gateway.
    virtual void TimeoutChanged(long /*ms*/) {}
    // True when the rest of a reply whose read timed out may still arrive
    // later on this link. GPIB, VXI-11 and the adapter drop an interrupted
    // query on the device's side; a raw socket delivers its reply whenever
    // it comes.
    virtual bool LateRepliesArrive() const { return false; }
};

} // namespace sicl
