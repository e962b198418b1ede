// The raw socket transport and the "++" GPIB-Ethernet adapter transport.
#include "instrument/links.h"
#include "instrument/sicl.h"
#include "instrument/socketio.h"

#include <algorithm>
#include <string>

namespace sicl {
namespace {

// A LAN instrument (or quarvex-sim) on a raw socket: commands and replies are
// lines; a reply ends at its line feed. There is no device clear, so a clear
// drops whatever is waiting unread. A reply comes even when its read has
// timed out, so the session drops it when it arrives.
class SocketLink : public Link {
  public:
    explicit SocketLink(Socket s) : socket_(std::move(s)) {}
    int Write(const std::string& data, bool, const Deadline& deadline) override {
        return socket_.SendAll(data, deadline);
    }
    int Read(std::string& out, std::size_t max, bool& end, const Deadline& deadline) override {
        end = false;
        return socket_.Receive(out, max, deadline);
    }
    int Clear(const Deadline&) override {
        socket_.Discard();
        return socket_.IsOpen() ? 0 : I_ERR_NOCONN;
    }
    bool LateRepliesArrive() const override { return true; }

  private:
    Socket socket_;
};

// Data bytes that the adapter would take as its own (CR, LF, ESC, "+") go
// with an ESC in front; an unescaped line feed ends the adapter's line.
std::string EscapeForAdapter(const std::string& data) {
    std::string out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        if (c == '\r' || c == '\n' || c == '\x1B' || c == '+') out += '\x1B';
        out += c;
    }
    return out;
}

// A GPIB adapter of the "++" kind: controller mode, reads only on request
// ("++read eoi"), END with the last byte of a write, no terminator added
// (the program sends its own CR LF). A reply ends at its line feed.
class AdapterLink : public Link {
  public:
    explicit AdapterLink(Socket s) : socket_(std::move(s)) {}

    int Setup(int gpibAddress, const Deadline& deadline) {
        return socket_.SendAll(
            "++mode 1\n++auto 0\n++eoi 1\n++eos 3\n++addr " + std::to_string(gpibAddress) + "\n", deadline);
    }
    int Write(const std::string& data, bool, const Deadline& deadline) override {
        reading_ = false;
        return socket_.SendAll(EscapeForAdapter(data) + "\n", deadline);
    }
    int Read(std::string& out, std::size_t max, bool& end, const Deadline& deadline) override {
        end = false;
        if (!reading_) {
            if (const int status = socket_.SendAll("++read eoi\n", deadline)) return status;
            reading_ = true;
        }
        const std::size_t before = out.size();
        const int status = socket_.Receive(out, max, deadline);
        if (status != 0)
            reading_ = false; // ask again next time
        else if (out.find('\n', before) != std::string::npos)
            reading_ = false;
        return status;
    }
    int Clear(const Deadline& deadline) override {
        reading_ = false;
        socket_.Discard();
        return socket_.SendAll("++clr\n", deadline);
    }
    void TimeoutChanged(long ms) override {
        // the adapter's own read time-out ends at 3000 ms
        const long adapterMs = ms <= 0 ? 3000 : std::clamp(ms, 1L, 3000L);
        socket_.SendAll("++read_tmo_ms " + std::to_string(adapterMs) + "\n",
                        Deadline::After(kHousekeepingMs));
    }

  private:
    Socket socket_;
    bool reading_ = false;
};

} // namespace

std::unique_ptr<Link> OpenSocketLink(const Address& address, const Deadline& deadline, int& status) {
    Socket s;
    status = s.Connect(address.Host, address.Port, deadline);
    if (status) return nullptr;
    return std::make_unique<SocketLink>(std::move(s));
}

std::unique_ptr<Link> OpenAdapterLink(const Address& address, const Deadline& deadline, int& status) {
    Socket s;
    status = s.Connect(address.Host, address.Port, deadline);
    if (status) return nullptr;
    auto link = std::make_unique<AdapterLink>(std::move(s));
    status = link->Setup(address.Primary, deadline);
    if (status) return nullptr;
    return link;
}

} // namespace sicl
