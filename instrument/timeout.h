#pragma once
// The one time-out policy of the transports: every operation of a session gets
// a deadline from the session's time-out when it starts, and every wait inside
// the operation (connect, poll, RPC call, sleep) uses what is left of it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace sicl {

using Clock = std::chrono::steady_clock;

// How often a wait that can be stopped looks at its stop flag.
constexpr long kStopPollMs = 20;

class Deadline {
  public:
    // 0 ms or less: no limit.
    static Deadline After(long ms) {
        Deadline d;
        if (ms > 0) d.at_ = Clock::now() + std::chrono::milliseconds(ms);
        return d;
    }
    static Deadline Never() { return Deadline(); }
    // The same deadline, ended early once *flag becomes true (null: never).
    Deadline StoppedBy(const std::atomic<bool>* flag) const {
        Deadline d = *this;
        d.stop_ = flag;
        return d;
    }
    // The same deadline ms later (an unlimited one stays unlimited).
    Deadline Later(long ms) const {
        Deadline d = *this;
        if (d.at_) *d.at_ += std::chrono::milliseconds(ms);
        return d;
    }
    bool Unlimited() const { return !at_; }
    bool Stopped() const { return stop_ && stop_->load(); }
    bool Expired() const { return Stopped() || (at_ && Clock::now() >= *at_); }
    // End of the next slice of a wait: the deadline, or sooner when the wait
    // must look at its stop flag again. Waits loop until Expired().
    Clock::time_point SliceEnd(Clock::time_point t) const {
        t = Until(t);
        if (stop_) t = std::min(t, Clock::now() + std::chrono::milliseconds(kStopPollMs));
        return t;
    }
    int SliceMs() const {
        if (Stopped()) return 0;
        const int left = RemainingMs();
        if (!stop_) return left;
        return left < 0 ? static_cast<int>(kStopPollMs) : std::min(left, static_cast<int>(kStopPollMs));
    }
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
    const std::atomic<bool>* stop_ = nullptr;
};

// An RPC call is given this much longer than the I/O time-out it carries, so
// that the server's own time-out answer arrives before the client gives up.
constexpr long kRpcGraceMs = 500;
// Housekeeping messages that no caller waits for (closing a link, telling an
// adapter its read time-out) get this long.
constexpr long kHousekeepingMs = 1000;

} // namespace sicl
