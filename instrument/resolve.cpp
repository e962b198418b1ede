/*
 * Turns a host and port into socket addresses while keeping the caller within its deadline. An
 * address that is already numeric is converted on the calling thread. A name goes to a detached
 * thread, which shares one reference-counted Pending with the caller: the thread fills in the
 * result under its mutex and signals, and the caller waits for the finished flag or gives up.
 */
#include "instrument/resolve.h"

#include "instrument/sicl.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sicl {
namespace {

std::mutex lookupMutex;
NameLookup lookupForTests;

NameLookup CurrentLookup() {
    std::lock_guard lock(lookupMutex);
    if (lookupForTests) return lookupForTests;
    return [](const char* host, const char* service, const addrinfo* hints, addrinfo** out) {
        return ::getaddrinfo(host, service, hints, out);
    };
}

// What a look-up thread hands back; whoever comes last (the waiting caller or
// the thread of a look-up given up) frees it.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int rc = EAI_FAIL;
    AddrList list;
};

} // namespace

AddrList ResolveTcp(const std::string& host, int port, const Deadline& deadline, int& status) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);

    // AI_NUMERICHOST forbids any name service query, so this first attempt cannot wait on the
    // network and needs no thread. It simply fails for a name.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* numeric = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &numeric) == 0) {
        status = 0;
        return AddrList(numeric);
    }

    hints.ai_flags = AI_NUMERICSERV;
    auto pending = std::make_shared<Pending>();
    // The captures are copies because the thread may still be running after this function has
    // returned on a time-out; references to host, service or hints would then dangle.
    std::thread([pending, lookup = CurrentLookup(), host, service, hints] {
        addrinfo* out = nullptr;
        const int rc = lookup(host.c_str(), service.c_str(), &hints, &out);
        std::lock_guard lock(pending->mutex);
        pending->rc = rc;
        pending->list.reset(rc == 0 ? out : nullptr);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();

    std::unique_lock lock(pending->mutex);
    const auto ready = [&] { return pending->finished; };
    if (deadline.Unlimited())
        pending->done.wait(lock, ready);
    else if (!pending->done.wait_until(lock, deadline.Until(Clock::time_point::max()), ready)) {
        status = I_ERR_TIMEOUT;
        return nullptr;
    }
    status = pending->rc == 0 && pending->list ? 0 : I_ERR_NODEV;
    return std::move(pending->list);
}

void SetNameLookupForTests(NameLookup lookup) {
    std::lock_guard lock(lookupMutex);
    lookupForTests = std::move(lookup);
}

} // namespace sicl
