/*
 * Moves bytes over a non-blocking TCP socket under a deadline that can also be stopped from
 * outside. Connect, SendAll and Receive try the system call first and go to WaitFor only when it
 * would block, then try again. WaitFor polls in short slices, so a stop is seen without waiting
 * for the full time-out. Results are the library's status codes, with a lost connection told apart
 * from other I/O errors.
 */
#include "instrument/socketio.h"

#include "instrument/resolve.h"
#include "instrument/sicl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sicl {
namespace {

// Waits for the events on fd; 0 when ready, I_ERR_TIMEOUT, I_ERR_ABORTED or I_ERR_IO.
int WaitFor(int fd, short events, const Deadline& deadline) {
    // An empty slice or an interrupted poll goes round again. Readiness also covers error and
    // hang-up events, so 0 does not mean the socket is healthy: the caller's next socket call has
    // to find that out.
    for (;;) {
        if (deadline.Stopped()) return I_ERR_ABORTED;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, deadline.SliceMs());
        if (n > 0) return 0;
        if (n == 0 && deadline.Expired()) return deadline.Stopped() ? I_ERR_ABORTED : I_ERR_TIMEOUT;
        if (n < 0 && errno != EINTR) return I_ERR_IO;
    }
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this test, assigning a socket to itself would close its descriptor and lose it.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void Socket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int Socket::Connect(const std::string& host, int port, const Deadline& deadline) {
    Close();
    int status = 0;
    const AddrList list = ResolveTcp(host, port, deadline, status);
    if (status) return status;
    status = I_ERR_NODEV;
    // Tries the resolved addresses in turn until one connects. They share one deadline, so a
    // time-out ends the loop: no time is left for the rest.
    for (addrinfo* ai = list.get(); ai && status != 0; ai = ai->ai_next) {
        const int fd =
            ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) continue;
        Socket s(fd);
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            const int wait = WaitFor(fd, POLLOUT, deadline);
            if (wait == I_ERR_TIMEOUT) {
                status = I_ERR_TIMEOUT;
                break;
            }
            // A non-blocking connect reports its outcome through SO_ERROR; being writable alone
            // does not prove that it succeeded.
            int err = 0;
            socklen_t len = sizeof err;
            if (wait != 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fd_ = s.Release();
        status = 0;
    }
    return status;
}

int Socket::SendAll(const std::string& data, const Deadline& deadline) {
    if (fd_ < 0) return I_ERR_NOCONN;
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a broken connection into EPIPE instead of a signal that would end the
        // process. A short send is normal, and the loop goes on from sent.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const int wait = WaitFor(fd_, POLLOUT, deadline)) return wait;
            continue;
        }
        return errno == EPIPE || errno == ECONNRESET ? I_ERR_NOCONN : I_ERR_IO;
    }
    return 0;
}

int Socket::Receive(std::string& out, std::size_t max, const Deadline& deadline) {
    if (fd_ < 0) return I_ERR_NOCONN;
    // A peer that keeps sending never holds a call past its deadline: bytes
    // that did not make the reply in time count against it like silence.
    if (deadline.Expired()) return deadline.Stopped() ? I_ERR_ABORTED : I_ERR_TIMEOUT;
    char buf[16384];
    for (;;) {
        // One successful recv ends the call, so a caller wanting more has to call again. max must
        // be above 0, since a result of 0 is taken as the peer having closed.
        const ssize_t n = ::recv(fd_, buf, std::min(max, sizeof buf), 0);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            return 0;
        }
        if (n == 0) return I_ERR_NOCONN;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const int wait = WaitFor(fd_, POLLIN, deadline)) return wait;
            continue;
        }
        return errno == ECONNRESET ? I_ERR_NOCONN : I_ERR_IO;
    }
}

void Socket::Discard() {
    char buf[4096];
    // Drops only what has already arrived and never waits; bytes still on their way stay for the
    // next Receive.
    while (fd_ >= 0 && ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

} // namespace sicl
