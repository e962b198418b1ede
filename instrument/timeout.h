#pragma once
// The one time-out policy of the transports: every operation of a session gets
// a deadline from the session's time-out when it starts, and every wait inside
// the operation (connect, poll, RPC call, sleep) uses what is left of it.

#include <chrono>
#include <optional>

namespace sicl {

using Clock = std::chrono::steady_clock;

class Deadline {
  public:
    // 0 ms or less: no limit.
    static Deadline After(long ms) {
        Deadline d;
        if (ms > 0) d.at_ = Clock::now() + std::chrono::milliseconds(ms);
        return d;
    }
    static Deadline Never() { return Deadline(); }
    bool Unlimited() const { return !at_; }
    bool Expired() const { return at_ && Clock::now() >= *at_; }
    // Milliseconds left, rounded up, at least 0; -1 when unlimited (as poll() takes it).
    int RemainingMs() const {
        if (!at_) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
    }
    // The earlier of the deadline and t.
    Clock::time_point Until(Clock::time_point t) const { return at_ && *at_ < t ? *at_ : t; }

  private:
    std::optional<Clock::time_point> at_;
};

// An RPC call is given this much longer than the I/O time-out it carries, so
// that the server's own time-out answer arrives before the client gives up.
constexpr long kRpcGraceMs = 500;
// Housekeeping messages that no caller waits for (closing a link, telling an
// adapter its read time-out) get this long.
constexpr long kHousekeepingMs = 1000;

} // namespace sicl
