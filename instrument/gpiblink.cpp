/*
 * Reaches devices on the GPIB bus through a library loaded at run time, so the program also starts
 * where none is installed. OpenGpibLink gets the function table from Api, which loads the library
 * at first need, then opens a device descriptor and hands it to a GpibLink, which closes it when
 * destroyed. FromIbsta turns the library's status words into the I_ERR codes callers see. The
 * mutex guards the loading state, while each link works on its own copy of the table.
 */
#include "instrument/gpiblink.h"

#include "instrument/links.h"
#include "instrument/sicl.h"

#include <algorithm>
#include <array>
#include <dlfcn.h>
#include <mutex>

namespace sicl {
namespace {

// ibsta bits
constexpr int kErr = 0x8000;
constexpr int kTimo = 0x4000;
constexpr int kEnd = 0x2000;
constexpr int kNoSecondary = 0;
constexpr int kEabo = 6; // iberr: I/O aborted by time-out
constexpr int kEnol = 2; // iberr: no listener

struct GpibApi {
    void* handle = nullptr;
    int (*ibdev)(int, int, int, int, int, int) = nullptr;
    int (*ibwrt)(int, const void*, long) = nullptr;
    int (*ibrd)(int, void*, long) = nullptr;
    int (*ibtmo)(int, int) = nullptr;
    int (*ibclr)(int) = nullptr;
    int (*ibonl)(int, int) = nullptr;
    long (*ThreadIbcntl)() = nullptr;
    int (*ThreadIberr)() = nullptr;
    int (*ibln)(int, int, int, short*) = nullptr; // optional
    const long* ibcntl = nullptr;
    const int* iberr = nullptr;
    // Needs either the per-thread function or the global; Api refuses a library that has neither.
    long Count() const { return ThreadIbcntl ? ThreadIbcntl() : *ibcntl; }
    int Error() const { return ThreadIberr ? ThreadIberr() : *iberr; }
};

std::mutex apiMutex;
std::string libraryName = "libgpib.so.0";
GpibApi api;
bool loaded = false;

template <class F> bool Symbol(void* handle, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(handle, name));
    return f != nullptr;
}

// Loads the library once; null when it is not installed.
const GpibApi* Api() {
    std::lock_guard lock(apiMutex);
    if (loaded) return api.handle ? &api : nullptr;
    // Set before the attempt, so a failed load is remembered too and not tried again until
    // SetGpibLibrary resets it.
    loaded = true;
    void* h = ::dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    GpibApi a;
    a.handle = h;
    if (!Symbol(h, "ibdev", a.ibdev) || !Symbol(h, "ibwrt", a.ibwrt) || !Symbol(h, "ibrd", a.ibrd) ||
        !Symbol(h, "ibtmo", a.ibtmo) || !Symbol(h, "ibclr", a.ibclr) || !Symbol(h, "ibonl", a.ibonl)) {
        ::dlclose(h);
        return nullptr;
    }
    Symbol(h, "ibln", a.ibln);
    // the per-thread count and error where the library has them, else its globals
    Symbol(h, "ThreadIbcntl", a.ThreadIbcntl);
    Symbol(h, "ThreadIberr", a.ThreadIberr);
    a.ibcntl = reinterpret_cast<const long*>(::dlsym(h, "ibcntl"));
    a.iberr = reinterpret_cast<const int*>(::dlsym(h, "iberr"));
    if ((!a.ThreadIbcntl && !a.ibcntl) || (!a.ThreadIberr && !a.iberr)) {
        ::dlclose(h);
        return nullptr;
    }
    // Published only once complete; after a failure above, api.handle stays null and later calls
    // return null.
    api = a;
    return &api;
}

// The error bit decides first: without it the result is 0 whatever else is set. A status of 0xC000
// is a time-out without asking for iberr. Call this before the next library call, which may
// overwrite the error value.
int FromIbsta(const GpibApi& a, int sta) {
    if (!(sta & kErr)) return 0;
    if (sta & kTimo) return I_ERR_TIMEOUT;
    const int err = a.Error();
    if (err == kEabo) return I_ERR_TIMEOUT;
    if (err == kEnol) return I_ERR_NODEV;
    return I_ERR_IO;
}

class GpibLink : public Link {
  public:
    GpibLink(const GpibApi& a, int ud) : api_(a), ud_(ud) {}
    ~GpibLink() override { api_.ibonl(ud_, 0); }

    int Write(const std::string& data, bool, const Deadline&) override {
        return FromIbsta(api_, api_.ibwrt(ud_, data.data(), static_cast<long>(data.size())));
    }
    // One call delivers at most 16384 bytes, even for a larger max. Bytes that arrived before an
    // error are still appended. No bytes, no END and no error counts as I_ERR_IO, so a caller's
    // loop cannot spin on empty reads.
    int Read(std::string& out, std::size_t max, bool& end, const Deadline&) override {
        std::array<char, 16384> buf;
        const int sta = api_.ibrd(ud_, buf.data(), static_cast<long>(std::min(max, buf.size())));
        const long n = std::clamp(api_.Count(), 0L, static_cast<long>(buf.size()));
        out.append(buf.data(), static_cast<std::size_t>(n));
        end = (sta & kEnd) != 0;
        if (const int status = FromIbsta(api_, sta)) return status;
        return n > 0 || end ? 0 : I_ERR_IO;
    }
    int Clear(const Deadline&) override { return FromIbsta(api_, api_.ibclr(ud_)); }
    void TimeoutChanged(long ms) override { api_.ibtmo(ud_, GpibTimeoutCode(ms)); }

  private:
    GpibApi api_; // a copy: the loaded library stays loaded for the run
    int ud_;
};

} // namespace

void SetGpibLibrary(const std::string& fileName) {
    std::lock_guard lock(apiMutex);
    libraryName = fileName;
    loaded = false; // a library loaded before stays loaded; the next open tries the new name
    api = GpibApi{};
}

// Picks the first step, in milliseconds, not shorter than ms: 500 passes 300 at index 9, stops at
// 1000 at index 10 and gives code 11. Zero or less gives 0, which disables the time-out; anything
// above 1000000 gets the longest step, 17.
int GpibTimeoutCode(long ms) {
    static constexpr std::array<double, 17> steps{0.01, 0.03, 0.1,  0.3,   1,     3,      10,     30,     100,
                                                  300,  1000, 3000, 10000, 30000, 100000, 300000, 1000000};
    if (ms <= 0) return 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] >= static_cast<double>(ms)) return static_cast<int>(i) + 1;
    return static_cast<int>(steps.size());
}

std::unique_ptr<Link> OpenGpibLink(const Address& address, long timeoutMs, int& status) {
    const GpibApi* a = Api();
    if (!a) {
        status = I_ERR_NOINTF;
        return nullptr;
    }
    // The last two arguments send END with the last byte of a write and switch off end-of-string
    // detection.
    const int ud = a->ibdev(address.Board, address.Primary, kNoSecondary, GpibTimeoutCode(timeoutMs), 1, 0);
    if (ud < 0) {
        status = I_ERR_NOINTF;
        return nullptr;
    }
    // where the library can tell, a device that does not listen is not there
    short listener = 1;
    // Only a successful query that finds no listener refuses the device; without ibln, or when it
    // fails, listener stays 1 or is ignored.
    if (a->ibln && !(a->ibln(ud, address.Primary, kNoSecondary, &listener) & kErr) && !listener) {
        // No GpibLink owns the descriptor yet, so it is closed by hand.
        a->ibonl(ud, 0);
        status = I_ERR_NODEV;
        return nullptr;
    }
    status = 0;
    return std::make_unique<GpibLink>(*a, ud);
}

} // namespace sicl
