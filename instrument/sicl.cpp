/*
 * Implements the SICL-style C calls on top of interchangeable links. iopen parses the address,
 * opens the matching link and registers a session under a new id; the other device calls look the
 * session up, take its io lock and work within one deadline per operation. Received bytes collect
 * in the session's buffer, from which iread takes raw pieces and iscanf takes numbers, so what one
 * call leaves there the next one finds. Stop flag, time-out cap and time-out record are per thread
 * and set by scope objects, while the general time-out limit is shared by all threads.
 */
#include "instrument/sicl.h"

#include "instrument/address.h"
#include "instrument/links.h"
#include "instrument/transcript.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sicl {
namespace {
thread_local TimeoutEndsScope* threadTimeouts = nullptr;
} // namespace

void NoteTimeout(int status) {
    // Only the first time-out within a scope is recorded; later ones do not overwrite it.
    if (threadTimeouts && threadTimeouts->status_ == 0) threadTimeouts->status_ = status;
}

namespace {

// Longest list item accepted by iscanf; a real number never needs more.
constexpr std::size_t kMaxItem = 64;
// Bytes asked from a link at a time.
constexpr std::size_t kChunk = 16384;

// One open device session: its link, its time-out and the bytes received but
// not yet handed out.
struct DeviceSession {
    std::unique_ptr<Link> link;
    long timeoutMs = kDefaultTimeoutMs;
    std::string rx;
    bool rxEnd = false; // the END indicator came with the last byte of rx
    // Replies whose read timed out and that are still to come on a link where
    // they arrive late: each is dropped, up to its line feed, as it arrives,
    // so that it is never taken as the answer to a later query.
    int lateReplies = 0;
    std::mutex io; // one operation at a time
};

std::atomic<long> timeoutLimit{0};
thread_local const std::atomic<bool>* threadStopFlag = nullptr;
thread_local long threadTimeoutCap = 0;

// The smaller of two limits, where 0 is none.
long Smaller(long a, long b) {
    if (a <= 0) return b;
    if (b <= 0) return a;
    return std::min(a, b);
}

// The deadline of one operation of a session.
Deadline OperationDeadline(const DeviceSession& s) {
    // A session time-out of 0 counts as longer than any limit. With a general limit of 5000, a
    // thread cap of 2000 and a session time-out of 10000, the operation gets 2000 ms; a session
    // time-out of 1000 would stay as it is.
    const long limit = Smaller(timeoutLimit, threadTimeoutCap);
    if (limit > 0 && (s.timeoutMs == 0 || s.timeoutMs > limit))
        return Deadline::After(limit).StoppedBy(threadStopFlag);
    return Deadline::After(s.timeoutMs).StoppedBy(threadStopFlag);
}

// The status of the time-out that ended this thread's exchange, or 0.
int Ended() {
    return threadTimeouts ? threadTimeouts->Status() : 0;
}

std::mutex tableMutex;
std::map<INST, std::shared_ptr<DeviceSession>> table;
INST nextId = 1;

// The shared pointer returned keeps the session object alive for the caller even if iclose takes
// it out of the table meanwhile. The table's lock is held just for the search, so a slow operation
// on one device does not hold up the others.
std::shared_ptr<DeviceSession> Find(INST id) {
    std::lock_guard lock(tableMutex);
    const auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

void Note(INST id, const std::string& text) {
    Transcript::Global().Add(id, '!', text);
}

int Failed(INST id, const char* what, int status) {
    Note(id, std::string(what) + ": " + igeterrstr(status));
    if (status == I_ERR_TIMEOUT) NoteTimeout(status);
    return status;
}

// Drops the late replies at the front of rx; rx holds nothing else while
// one is still owed.
void DropLateReplies(INST id, DeviceSession& s) {
    while (s.lateReplies > 0 && !s.rx.empty()) {
        const auto lf = s.rx.find('\n');
        // With one reply owed and "12,3\n45\n" in the buffer, the first five bytes go and "45\n"
        // stays for the current query. Without a line feed all bytes go but the reply is still
        // owed, since its end has yet to come.
        const std::size_t n = lf == std::string::npos ? s.rx.size() : lf + 1;
        s.rx.erase(0, n);
        if (lf == std::string::npos) break;
        --s.lateReplies;
        Note(id, "late reply dropped");
    }
    if (s.rx.empty()) s.rxEnd = false;
}

// Reads more bytes into the session buffer.
int Fill(INST id, DeviceSession& s, const Deadline& deadline) {
    // Repeats while everything received belonged to late replies. The same deadline serves all
    // rounds, so dropping old data does not lengthen the caller's wait.
    for (;;) {
        const std::size_t before = s.rx.size();
        bool end = false;
        const int status = s.link->Read(s.rx, kChunk, end, deadline);
        if (s.rx.size() > before) Transcript::Global().Add(id, '<', std::string_view(s.rx).substr(before));
        if (status == 0) s.rxEnd = end;
        if (s.lateReplies == 0 || status != 0) return status;
        DropLateReplies(id, s);
        if (s.rx.size() > 0) return 0;
    }
}

// A read of a reply gave up. Where the rest of the reply can still arrive,
// the part already here goes and the rest is owed to be dropped.
void ReplyAbandoned(DeviceSession& s, int status) {
    // Only a time-out or a stop leaves a reply outstanding; any other status, 0 included, changes
    // nothing. Callers can therefore pass on the result of SkipMessage unchecked.
    if ((status != I_ERR_TIMEOUT && status != I_ERR_ABORTED) || !s.link->LateRepliesArrive()) return;
    s.rx.clear();
    s.rxEnd = false;
    ++s.lateReplies;
}

// Position after the end of the first message in rx, or npos.
std::size_t MessageEnd(const DeviceSession& s) {
    const auto lf = s.rx.find('\n');
    if (lf != std::string::npos) return lf + 1;
    // A line feed takes precedence over END: "1,2\n3" gives 4, while "1,2" received with END gives
    // 3.
    return s.rxEnd ? s.rx.size() : std::string::npos;
}

void Consume(DeviceSession& s, std::size_t n) {
    s.rx.erase(0, n);
    if (s.rx.empty()) s.rxEnd = false;
}

// Drops the rest of the current reply (up to and with its line feed or END).
int SkipMessage(INST id, DeviceSession& s, const Deadline& deadline) {
    for (;;) {
        const std::size_t end = MessageEnd(s);
        if (end != std::string::npos) {
            Consume(s, end);
            return 0;
        }
        // The buffer holds no message end at this point, so all of it is part of the unwanted
        // reply and can go before more is read.
        s.rx.clear();
        if (const int status = Fill(id, s, deadline)) return status;
    }
}

// Accepts exactly the form "%,<count>lf": "%,201lf" gives 201, while "%,lf", "%,0lf" and anything
// after "lf" are refused.
bool ParseListFormat(const char* format, long& count) {
    if (!format || std::strncmp(format, "%,", 2) != 0) return false;
    const char* p = format + 2;
    const char* end = format + std::strlen(format);
    const auto [q, ec] = std::from_chars(p, end, count);
    return ec == std::errc() && q != p && std::strcmp(q, "lf") == 0 && count > 0 && count <= 1'000'000;
}

bool ParseItem(std::string_view item, double& value) {
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t' || item.front() == '\r'))
        item.remove_prefix(1);
    while (!item.empty() &&
           (item.back() == ' ' || item.back() == '\t' || item.back() == '\r' || item.back() == '\n'))
        item.remove_suffix(1);
    // from_chars does not take a leading plus sign, so it is removed first and "+1.5E+03" reads as
    // 1500. It does accept "inf" and "nan", which the isfinite test below turns away.
    if (!item.empty() && item.front() == '+') item.remove_prefix(1);
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    return !item.empty() && ec == std::errc() && end == item.data() + item.size() && std::isfinite(value);
}

} // namespace
} // namespace sicl

using namespace sicl;

INST iopen(const char* address) {
    const std::string text = address ? address : "";
    Address a;
    int status = ParseAddress(text, a);
    std::unique_ptr<Link> link;
    if (status == 0) {
        // Opening has no session time-out yet, so the default applies, shortened by the general
        // limit if one is set. The thread's cap is not used here.
        const long limit = timeoutLimit;
        const Deadline deadline =
            Deadline::After(limit > 0 ? std::min<long>(limit, kDefaultTimeoutMs) : kDefaultTimeoutMs)
                .StoppedBy(threadStopFlag);
        switch (a.Kind) {
        case TransportKind::Simulator:
            link = OpenSimulatorLink(a, status);
            break;
        case TransportKind::Socket:
            link = OpenSocketLink(a, deadline, status);
            break;
        case TransportKind::Adapter:
            link = OpenAdapterLink(a, deadline, status);
            break;
        case TransportKind::Vxi11:
            link = OpenVxi11Link(a, deadline, status);
            break;
        case TransportKind::Gpib:
            link = OpenGpibLink(a, kDefaultTimeoutMs, status);
            break;
        }
    }
    if (!link) {
        Note(0, "iopen " + text + ": " + igeterrstr(status ? status : I_ERR_NODEV));
        // 0 can stand for failure because ids are counted from 1.
        return 0;
    }
    return OpenLink(std::move(link), text);
}

// Remembers the flag in force before and puts it back at the end, so scopes can nest. They must
// end in reverse order on the thread that made them.
sicl::StopFlagScope::StopFlagScope(const std::atomic<bool>* flag) : previous_(threadStopFlag) {
    threadStopFlag = flag;
}

sicl::StopFlagScope::~StopFlagScope() {
    threadStopFlag = previous_;
}

sicl::TimeoutEndsScope::TimeoutEndsScope() : previous_(threadTimeouts) {
    threadTimeouts = this;
}

sicl::TimeoutEndsScope::~TimeoutEndsScope() {
    threadTimeouts = previous_;
}

sicl::TimeoutCapScope::TimeoutCapScope(long ms) : previous_(threadTimeoutCap) {
    // A nested scope can shorten the cap but not lengthen it: inside a cap of 2000, a request for
    // 5000 or for 0 leaves 2000.
    threadTimeoutCap = Smaller(previous_, ms);
}

sicl::TimeoutCapScope::~TimeoutCapScope() {
    threadTimeoutCap = previous_;
}

void sicl::SetTimeoutLimit(long ms) {
    timeoutLimit = std::max(ms, 0L);
}

int sicl::OpenLink(std::unique_ptr<Link> link, const std::string& label) {
    auto session = std::make_shared<DeviceSession>();
    session->link = std::move(link);
    INST id;
    {
        std::lock_guard lock(tableMutex);
        id = nextId++;
        table[id] = session;
    }
    Note(id, "iopen " + label);
    return id;
}

int iclose(INST id) {
    std::shared_ptr<DeviceSession> s;
    {
        std::lock_guard lock(tableMutex);
        const auto it = table.find(id);
        if (it == table.end()) return I_ERR_BADID;
        s = it->second;
        // Taking the session out of the table first makes later calls with this id return
        // I_ERR_BADID. The io lock below then waits for an operation that holds it before the link
        // is destroyed.
        table.erase(it);
    }
    std::lock_guard io(s->io);
    s->link.reset();
    Note(id, "iclose");
    return 0;
}

int iwrite(INST id, const char* buf, unsigned long datalen, int endi, unsigned long* actualcnt) {
    if (actualcnt) *actualcnt = 0;
    const auto s = Find(id);
    if (!s) return I_ERR_BADID;
    if (!buf && datalen > 0) return I_ERR_PARAM;
    // Once an exchange has timed out inside a TimeoutEndsScope, the remaining calls on this thread
    // return that status at once, without each waiting for its own time-out.
    if (const int ended = Ended()) return ended;
    std::lock_guard io(s->io);
    const std::string data(buf ? buf : "", datalen);
    Transcript::Global().Add(id, '>', data);
    const int status = s->link->Write(data, endi != 0, OperationDeadline(*s));
    if (status) return Failed(id, "iwrite", status);
    if (actualcnt) *actualcnt = datalen;
    return 0;
}

int iread(INST id, char* buf, unsigned long bufsize, int* reason, unsigned long* actualcnt) {
    if (reason) *reason = 0;
    if (actualcnt) *actualcnt = 0;
    const auto s = Find(id);
    if (!s) return I_ERR_BADID;
    if (!buf || bufsize == 0) return I_ERR_PARAM;
    if (const int ended = Ended()) return ended;
    std::lock_guard io(s->io);
    const Deadline deadline = OperationDeadline(*s);
    for (;;) {
        const auto lf = s->rx.find('\n');
        std::size_t n = 0;
        int why = 0;
        // The line feed must itself fit into the buffer. With bufsize 4, "123\n" is returned whole
        // with I_TERM_CHR, but "1234\n" yields "1234" with I_TERM_MAXCNT and leaves the line feed
        // for the next read.
        if (lf != std::string::npos && lf < bufsize) {
            n = lf + 1;
            why = I_TERM_CHR;
        } else if (s->rx.size() >= bufsize) {
            n = bufsize;
            why = I_TERM_MAXCNT;
        } else if (s->rxEnd) {
            n = s->rx.size();
        }
        if (n > 0) {
            // END is reported only when the last buffered byte is handed out, and can be combined
            // with either of the other reasons.
            if (s->rxEnd && n == s->rx.size()) why |= I_TERM_END;
            std::memcpy(buf, s->rx.data(), n);
            Consume(*s, n);
            if (reason) *reason = why;
            if (actualcnt) *actualcnt = n;
            return 0;
        }
        if (const int status = Fill(id, *s, deadline)) {
            // hand out what came before the failure
            const std::size_t part = std::min<std::size_t>(s->rx.size(), bufsize);
            std::memcpy(buf, s->rx.data(), part);
            Consume(*s, part);
            if (actualcnt) *actualcnt = part;
            // Must follow the copy above, because it may clear the buffer and mark the rest of
            // this reply to be dropped.
            ReplyAbandoned(*s, status);
            return Failed(id, "iread", status);
        }
    }
}

int iscanf(INST id, const char* format, double* list) {
    const auto s = Find(id);
    if (!s) return I_ERR_BADID;
    long count = 0;
    if (!ParseListFormat(format, count) || !list) return I_ERR_BADFMT;
    if (const int ended = Ended()) return ended;
    std::lock_guard io(s->io);
    const Deadline deadline = OperationDeadline(*s);
    long got = 0;
    std::size_t scanned = 0; // bytes of rx already searched for the item's end
    while (got < count) {
        const auto sep = s->rx.find_first_of(",\n", scanned);
        const bool last = sep == std::string::npos && s->rxEnd;
        if (sep == std::string::npos && !last) {
            scanned = s->rx.size();
            // More than 64 bytes without a separator cannot be a number. The rest of the reply is
            // skipped before the error is returned, so the next query does not read it as its
            // answer.
            if (scanned > kMaxItem) {
                ReplyAbandoned(*s, SkipMessage(id, *s, deadline));
                return Failed(id, "iscanf", I_ERR_OVERFLOW);
            }
            if (const int status = Fill(id, *s, deadline)) {
                ReplyAbandoned(*s, status);
                return Failed(id, "iscanf", status);
            }
            continue;
        }
        const std::size_t itemEnd = last ? s->rx.size() : sep;
        const bool messageEnds = last || s->rx[sep] == '\n';
        double value = 0;
        // The length is checked here as well, since a long item can arrive together with its
        // separator and so bypass the test above.
        if (itemEnd > kMaxItem || !ParseItem(std::string_view(s->rx).substr(0, itemEnd), value)) {
            ReplyAbandoned(*s, SkipMessage(id, *s, deadline));
            return Failed(id, "iscanf", I_ERR_DATA);
        }
        list[got++] = value;
        // The separator goes with its item, except when END closed the reply and there is none to
        // remove.
        Consume(*s, last ? itemEnd : itemEnd + 1);
        scanned = 0;
        // The reply was too short: "1,2\n" read with "%,3lf" stores two values and then fails.
        // Nothing is skipped, as the message has already been consumed to its end.
        if (messageEnds && got < count) return Failed(id, "iscanf", I_ERR_DATA);
        if (messageEnds) return 0;
    }
    // more items than asked: the rest of the reply is not wanted
    if (const int status = SkipMessage(id, *s, deadline)) {
        ReplyAbandoned(*s, status);
        return Failed(id, "iscanf", status);
    }
    return 0;
}

int itimeout(INST id, long tval) {
    const auto s = Find(id);
    if (!s) return I_ERR_BADID;
    if (tval < 0) return I_ERR_PARAM;
    std::lock_guard io(s->io);
    s->timeoutMs = tval;
    // The link is told as well, under the io lock, so the change cannot fall into the middle of an
    // operation.
    s->link->TimeoutChanged(tval);
    return 0;
}

int iclear(INST id) {
    const auto s = Find(id);
    if (!s) return I_ERR_BADID;
    if (const int ended = Ended()) return ended;
    std::lock_guard io(s->io);
    // Buffered bytes go before the device is cleared, so they are gone even if the clear itself
    // fails.
    s->rx.clear();
    s->rxEnd = false;
    s->lateReplies = 0; // a clear starts afresh, also where a reply never came
    Note(id, "iclear");
    const int status = s->link->Clear(OperationDeadline(*s));
    return status ? Failed(id, "iclear", status) : 0;
}

// Returns a string literal for every code, known or not, so callers can append the result without
// a null check and need not free it.
const char* igeterrstr(int error) {
    switch (error) {
    case I_ERR_NOERROR:
        return "No error";
    case I_ERR_SYNTAX:
        return "Syntax error in address";
    case I_ERR_BADADDR:
        return "Invalid address";
    case I_ERR_BADID:
        return "Invalid INST";
    case I_ERR_PARAM:
        return "Invalid parameter";
    case I_ERR_NOCONN:
        return "Connection to the device lost";
    case I_ERR_NOTSUPP:
        return "Operation not supported";
    case I_ERR_NOINTF:
        return "No such interface";
    case I_ERR_BADFMT:
        return "Invalid format";
    case I_ERR_DATA:
        return "Invalid or incomplete data";
    case I_ERR_OVERFLOW:
        return "Data item too long";
    case I_ERR_TIMEOUT:
        return "Timeout occurred";
    case I_ERR_IO:
        return "I/O error";
    case I_ERR_NODEV:
        return "Device not found";
    case I_ERR_ABORTED:
        return "Operation stopped";
    default:
        return "Unknown error";
    }
}

int iversion(int* siclversion, int* implversion) {
    // Either pointer may be null when the caller wants just one of the versions.
    if (siclversion) *siclversion = kSiclVersion;
    if (implversion) *implversion = kImplementationVersion;
    return 0;
}
