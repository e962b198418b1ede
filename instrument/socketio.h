#pragma once
// Blocking TCP I/O bounded by a deadline, for the socket, adapter and VXI-11
// transports. Functions return 0 or a SICL status.

#include "instrument/timeout.h"

#include <cstddef>
#include <string>

namespace sicl {

class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : fd_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept;
    ~Socket() { Close(); }

    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close();

    // Connects to host:port (name or numeric address); I_ERR_NODEV when
    // nobody listens, I_ERR_TIMEOUT when the deadline passes first.
    int Connect(const std::string& host, int port, const Deadline& deadline);
    int SendAll(const std::string& data, const Deadline& deadline);
    // Appends what has arrived (at least one byte, at most max) to out;
    // I_ERR_NOCONN when the peer closed the connection. Once the deadline has
    // passed it takes nothing more, however much has arrived.
    int Receive(std::string& out, std::size_t max, const Deadline& deadline);
    // Drops whatever has arrived and not been read, without waiting.
    void Discard();

  private:
    int fd_ = -1;
};

} // namespace sicl
