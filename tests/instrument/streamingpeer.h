#pragma once
// A loopback TCP peer that never answers as a device would: once a client
// connects, it keeps sending bytes until the client goes. For the tests of
// calls that must end at their deadline or at a stop all the same.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class StreamingPeer {
  public:
    enum class Kind {
        RandomBytes,    // random bytes as fast as the client takes them
        Trickle,        // the start of an RPC reply record, then one more byte every 20 ms
        ForeignReplies, // well-formed RPC replies to calls nobody made, back to back
    };

    explicit StreamingPeer(Kind kind) : kind_(kind) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StreamingPeer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    StreamingPeer(const StreamingPeer&) = delete;
    StreamingPeer& operator=(const StreamingPeer&) = delete;

    int Port() const { return port_; }
    // The peer as the VXI-11 core channel of a LAN/GPIB gateway.
    std::string Vxi11Interface() const { return "lan[127.0.0.1:" + std::to_string(port_) + "]:gpib0"; }

  private:
    // Waits for the events on fd in slices, so that the destructor is never kept waiting.
    bool Wait(int fd, short events) {
        while (!stop_) {
            pollfd p{fd, events, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        while (Wait(listener_, POLLIN)) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            Stream(fd);
            ::close(fd);
        }
    }

    // Sends until the client goes or the peer is destroyed.
    void Stream(int fd) {
        std::mt19937 random(7);
        std::string chunk;
        if (kind_ == Kind::Trickle) {
            // a last fragment of 64 KiB announced, its bytes one at a time
            chunk = Word(0x80000000u | 65536);
        }
        while (Wait(fd, POLLOUT)) {
            char drop[4096];
            while (::recv(fd, drop, sizeof drop, MSG_DONTWAIT) > 0) {
            }
            switch (kind_) {
            case Kind::RandomBytes:
                chunk.resize(4096);
                for (char& c : chunk)
                    c = static_cast<char>(random());
                break;
            case Kind::Trickle:
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                chunk += 'x';
                break;
            case Kind::ForeignReplies:
                chunk.clear();
                for (int i = 0; i < 64; ++i) // xid, REPLY, accepted, no verifier, SUCCESS
                    chunk += Word(0x80000018u) + Word(0xFFFFFFF0u) + Word(1) + Word(0) + Word(0) + Word(0) +
                             Word(0);
                break;
            }
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) return;
            chunk.clear();
        }
    }

    static std::string Word(std::uint32_t v) {
        const std::uint32_t be = htonl(v);
        return std::string(reinterpret_cast<const char*>(&be), 4);
    }

    Kind kind_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
