/*
 * Serves one shared analyzer to raw-socket, "++" adapter and VXI-11 clients from a single poll
 * loop. Listen opens the sockets and the wake pipe and has to come before Run or Start. In each
 * pass Input gathers a connection's bytes, the parser for its kind cuts them into messages,
 * Execute gives these to the analyzer and queues the replies with their due times, Release moves
 * due replies to the output buffer and Output sends it. NextWake turns due times and read
 * deadlines into the poll time-out, so no handler has to sleep. SetFaults and Stop reach the loop
 * from other threads through the analyzer's mutex and through the stop flag with the wake pipe.
 */
#include "simulator/server.h"

#include "vxi11/vxi11proto.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <rpc/pmap_prot.h>
#include <rpc/rpc.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sim {
namespace {

// An unfinished line that grows beyond kMaxLine is thrown away and the connection stays open; a
// record beyond kMaxRecord closes the connection.
constexpr std::size_t kMaxLine = 65536;     // longest command line taken
constexpr std::size_t kMaxRecord = 1 << 20; // longest RPC record taken
constexpr unsigned kMaxRecvSize = 16384;    // what the gateway takes per device_write

// Selects the parser in Input and the way Release hands out replies. The portmapper and abort
// ports count as Vxi11 too, because Call tells the programs apart by their number, not by the
// port.
enum class Kind { Raw, Adapter, Vxi11 };

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 127 have where char is signed.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Returns the listening descriptor, or -1 with error filled in. Only the first address from
// getaddrinfo is tried, so a host with several addresses gets one listener. The socket is
// non-blocking so that accept4 returns at once when the client has gone since poll reported it.
int ListenOn(const std::string& host, int port, std::string& error, int& actualPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
        error = "cannot resolve " + host;
        return -1;
    }
    const int fd = ::socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    // Lets a restarted server bind the port while connections of the previous run are still in
    // TIME_WAIT.
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, list->ai_addr, list->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
        // The text is built before close, which may overwrite errno.
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::freeaddrinfo(list);
        return -1;
    }
    ::freeaddrinfo(list);
    // With port 0 the system picks the port, so the real number has to be read back. GETPORT and
    // create_link tell it to clients.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    actualPort = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return fd;
}

// The analyzer's replies to one client, each released when it is ready.
struct ReplyQueue {
    std::deque<Reply> replies;
    std::size_t offset = 0; // bytes of the front reply handed out
    // Looks at the front reply only: a later one that is due earlier still waits, so replies keep
    // the order of their commands.
    bool Ready(Clock::time_point now) const { return !replies.empty() && replies.front().ReadyAt <= now; }
    // The offset belongs to the front reply and has to go back to 0 with it, or the next reply
    // would start in its middle.
    void Clear() {
        replies.clear();
        offset = 0;
    }
};

// A device_read waiting for its data.
struct PendingRead {
    // Returned in the answer, by which the client matches it to its call.
    std::uint32_t xid = 0;
    long lid = 0;
    std::size_t requestSize = 0;
    Clock::time_point deadline{};
    // Set for an io_timeout of 0xFFFFFFFF; the deadline is then not looked at.
    bool unlimited = false;
};

// State of one create_link. The input collects device_write data until a line feed or the end flag
// completes a message; links on the same connection keep separate input and output.
struct Vxi11Link {
    bool present = true;
    std::string input;
    ReplyQueue output;
};

// State of one client socket, used by the loop thread. The closing flag alone does not remove a
// connection: Run erases it once out is empty too, so code that drops a client at once also clears
// out.
struct Connection {
    Kind kind = Kind::Raw;
    int fd = -1;
    std::string in;
    std::string out;
    bool closing = false;
    // raw
    ReplyQueue replies;
    // adapter
    int gpibAddress = 0;
    // Set by ++read and good for one reply; it also ends at the deadline, with ++clr or with new
    // data for the analyzer.
    bool readRequested = false;
    std::chrono::milliseconds readTimeout{3000}; // ++read_tmo_ms
    Clock::time_point readDeadline{};            // the adapter gives up its read then
    // vxi11
    std::string record;
    std::map<long, Vxi11Link> links;
    // One queue for all links of the connection. ServeReads works from its front, while Async may
    // take reads out of the middle.
    std::deque<PendingRead> pendingReads;
};

// Appends v in network byte order: 0x80000018 becomes the bytes 80 00 00 18.
void PutU32(std::string& s, std::uint32_t v) {
    const std::uint32_t be = htonl(v);
    s.append(reinterpret_cast<const char*>(&be), 4);
}

} // namespace

struct SimServer::Impl {
    // The analyzer is built from the options member, not from the moved-from parameter, so options
    // has to stay declared before analyzer.
    explicit Impl(ServerOptions o) : options(std::move(o)), analyzer(options.Analyzer) {}

    ServerOptions options;
    std::mutex analyzerMutex;
    AnalyzerInterpreter analyzer;
    // The position of a listener is the same in ports, in wanted in Listen and in kinds in Run. A
    // further listener needs an entry in each of them, and the 5 and 6 in Run change with it.
    int listeners[5] = {-1, -1, -1, -1, -1}; // raw, adapter, vxi11, portmapper, vxi11 abort channel
    int ports[5] = {-1, -1, -1, -1, -1};
    // Read end first, write end second. Stop writes a byte to interrupt a poll that may have no
    // time-out.
    int wake[2] = {-1, -1};
    std::atomic<bool> stop{false};
    std::list<Connection> connections;
    // Counts for the whole server, not per connection, so an id names one link only. Async depends
    // on this when it looks for a link by id alone.
    long nextLid = 1;

    // After Start, ~SimServer has already joined the loop thread when this runs, so the loop no
    // longer polls these descriptors.
    ~Impl() {
        for (int fd : listeners)
            if (fd >= 0) ::close(fd);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
        for (Connection& c : connections)
            ::close(c.fd);
    }

    // --- the analyzer -------------------------------------------------------

    // Executes one message; false when the drop fault closes the connection.
    bool Execute(Connection& c, std::string message, ReplyQueue& queue) {
        // "*IDN?\r\n" reaches the analyzer as "*IDN?", whichever line end the client uses.
        while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
            message.pop_back();
        // The comparison ignores case. The test for an empty DropOn is needed because an empty
        // string is found in every message. A match returns before the analyzer sees the message.
        if (!options.DropOn.empty() && Upper(message).find(Upper(options.DropOn)) != std::string::npos) {
            c.closing = true;
            c.out.clear();
            return false;
        }
        // SetFaults may run on another thread; the lock keeps it from changing the analyzer in the
        // middle of a message.
        std::lock_guard lock(analyzerMutex);
        auto reply = analyzer.Execute(message);
        // A reply marked Never is not queued, so the client sees silence: a device_read with a
        // limit then runs into its time-out.
        if (reply && !reply->Never) queue.replies.push_back(std::move(*reply));
        return true;
    }

    // Executes every complete line of input; with end also the rest.
    bool ExecuteLines(Connection& c, std::string& input, ReplyQueue& queue, bool end) {
        std::size_t lf;
        // The line is taken out of input before it is executed. "A\nB" executes A and leaves B
        // until its line feed arrives or end is set.
        while ((lf = input.find('\n')) != std::string::npos) {
            std::string line = input.substr(0, lf);
            input.erase(0, lf + 1);
            if (!Execute(c, line, queue)) return false;
        }
        // VXI-11 marks the end of a message with a flag, so the last line may come without a line
        // feed.
        if (end && !input.empty()) {
            std::string rest;
            rest.swap(input);
            return Execute(c, rest, queue);
        }
        if (input.size() > kMaxLine) input.clear();
        return true;
    }

    // --- raw socket ---------------------------------------------------------

    void RawInput(Connection& c) { ExecuteLines(c, c.in, c.replies, false); }

    // --- "++" adapter ---------------------------------------------------------

    void AdapterInput(Connection& c) {
        // an unescaped line feed ends a line; ESC takes the next byte as data
        std::size_t i = 0, start = 0;
        // Escape state and line are rebuilt from the start of the unfinished line on each call.
        // This is why c.in keeps that line with its ESC bytes instead of the decoded text.
        std::string line;
        bool escaped = false;
        for (; i < c.in.size() && !c.closing; ++i) {
            const char ch = c.in[i];
            if (escaped) {
                line += ch;
                escaped = false;
            } else if (ch == '\x1B') {
                escaped = true;
            } else if (ch == '\n') {
                // The test looks at the raw bytes, not at the decoded line: "++addr" is a command,
                // but data that begins with an escaped plus starts with ESC here and goes to the
                // instrument.
                AdapterLine(c, line, c.in.compare(start, 2, "++") == 0);
                line.clear();
                start = i + 1;
            } else {
                line += ch;
            }
        }
        // Drops the finished lines only; a partial line, even one that ends in ESC, stays for the
        // next input.
        c.in.erase(0, start);
        if (c.in.size() > kMaxLine) c.in.clear();
    }

    // Handles one decoded line without its line feed. Data goes to the analyzer only while the
    // adapter is set to its address and is otherwise dropped without an answer; unknown commands
    // are ignored.
    void AdapterLine(Connection& c, std::string line, bool command) {
        if (!command) {
            // data for the instrument at the current address
            if (c.gpibAddress == options.GpibAddress) {
                // A read requested for the previous message must not pick up the reply to this
                // one.
                c.readRequested = false;
                c.replies.Clear(); // a reply not read is dropped by the instrument (query interrupted)
                Execute(c, line, c.replies);
            }
            return;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // "++addr 17" splits into "++ADDR" and "17". Without a space the whole line is the command
        // and the argument is empty, which makes ++addr a query.
        const std::string cmd = Upper(line.substr(0, line.find(' ')));
        const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        if (cmd == "++ADDR") {
            if (!arg.empty())
                c.gpibAddress = std::atoi(arg.c_str());
            else
                c.out += std::to_string(c.gpibAddress) + "\n";
        } else if (cmd == "++READ") {
            // At another address nothing will answer, so the request is not set and the client
            // gets no data. The deadline uses the time-out valid now; a later ++read_tmo_ms does
            // not move it.
            c.readRequested = c.gpibAddress == options.GpibAddress;
            c.readDeadline = Clock::now() + c.readTimeout;
        } else if (cmd == "++READ_TMO_MS") {
            int ms = 0;
            // Text that is no number, or one too large for int, leaves ms at 0. That fails the
            // range check below, and the old time-out stays.
            std::from_chars(arg.data(), arg.data() + arg.size(), ms);
            if (ms >= 1 && ms <= 3000) c.readTimeout = std::chrono::milliseconds(ms);
        } else if (cmd == "++CLR") {
            c.replies.Clear();
            c.readRequested = false;
        } else if (cmd == "++VER") {
            c.out += "quarvex-sim GPIB-ETHERNET adapter 1.0\n";
        }
        // ++mode, ++auto, ++eoi, ++eos and the rest: nothing to do
    }

    // --- VXI-11 and portmapper --------------------------------------------------

    void Vxi11Input(Connection& c) {
        // Cuts the stream into RPC record fragments. Each has a 4-byte mark: the top bit says it
        // is the last of its record, the low 31 bits give the length. 0x80000028 is a last
        // fragment of 40 bytes. One call may handle several records, or none if the fragment is
        // still incomplete.
        while (c.in.size() >= 4 && !c.closing) {
            std::uint32_t mark;
            std::memcpy(&mark, c.in.data(), 4);
            mark = ntohl(mark);
            const std::size_t len = mark & 0x7FFFFFFFu;
            // Tested before the body has arrived, so an oversized length is refused at once
            // instead of being waited for. The sum also limits records made of many fragments.
            if (len > kMaxRecord || c.record.size() + len > kMaxRecord) {
                c.closing = true;
                return;
            }
            if (c.in.size() < 4 + len) return;
            c.record.append(c.in, 4, len);
            c.in.erase(0, 4 + len);
            if (mark & 0x80000000u) {
                // Swapping empties c.record before the call runs, so the next fragment starts a
                // new record.
                std::string record;
                record.swap(c.record);
                Call(c, record);
            }
        }
    }

    // Appends one RPC reply; body encodes the result (null: none).
    template <class T>
    void Reply(Connection& c, std::uint32_t xid, std::uint32_t acceptStat, xdrproc_t proc, T* result) {
        // Room for the header and the small results. Read data can be longer than this, as its
        // size follows the client's request, so the buffer grows by its length below.
        std::vector<char> buf(kMaxRecvSize + 4096);
        if (result && proc == reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp))
            buf.resize(buf.size() + reinterpret_cast<Device_ReadResp*>(result)->data.data_len);
        XDR x;
        xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE);
        // The six header words take 24 bytes. A reply without a result is therefore complete with
        // them and goes out under the mark 0x80000018.
        u_int v[] = {xid, 1 /*REPLY*/, 0 /*MSG_ACCEPTED*/, 0 /*AUTH_NONE*/, 0, acceptStat};
        bool ok = true;
        for (u_int& w : v)
            ok = ok && xdr_u_int(&x, &w);
        // RPC demands the lowest and highest supported version after this status; here both are 1.
        if (acceptStat == PROG_MISMATCH) {
            u_int low = 1, high = 1;
            ok = ok && xdr_u_int(&x, &low) && xdr_u_int(&x, &high);
        }
        // A result is encoded for SUCCESS only. VXI-11 errors such as an invalid link id travel
        // inside a SUCCESS reply, in the result's error field.
        if (ok && acceptStat == SUCCESS && proc && result) ok = proc(&x, result);
        if (!ok) {
            c.closing = true;
            return;
        }
        const u_int len = xdr_getpos(&x);
        xdr_destroy(&x);
        // The whole reply is one fragment, so the last-fragment bit is always set. The position is
        // read before xdr_destroy ends the stream.
        PutU32(c.out, 0x80000000u | len);
        c.out.append(buf.data(), len);
    }

    // Decodes the call header, then leaves x at the arguments for the handler of the program. The
    // handlers do not destroy x; that is done here after they return. Calls without a result write
    // Reply<char>, since nullptr gives the compiler no T to deduce.
    void Call(Connection& c, std::string& record) {
        XDR x;
        xdrmem_create(&x, record.data(), static_cast<u_int>(record.size()), XDR_DECODE);
        u_int xid = 0, type = 0, rpcvers = 0, prog = 0, vers = 0, proc = 0;
        bool ok = xdr_u_int(&x, &xid) && xdr_u_int(&x, &type) && xdr_u_int(&x, &rpcvers) &&
                  xdr_u_int(&x, &prog) && xdr_u_int(&x, &vers) && xdr_u_int(&x, &proc);
        for (int i = 0; ok && i < 2; ++i) { // credentials and verifier: skipped
            u_int flavor = 0, len = 0;
            // The length is checked before xdr_opaque copies into body, which holds 400 bytes.
            ok = xdr_u_int(&x, &flavor) && xdr_u_int(&x, &len) && len <= 400;
            char body[400];
            ok = ok && (len == 0 || xdr_opaque(&x, body, len));
        }
        // Type 0 is a call and 2 the RPC protocol version. Anything else closes the connection
        // without an RPC error reply.
        if (!ok || type != 0 || rpcvers != 2) {
            c.closing = true;
            xdr_destroy(&x);
            return;
        }
        if (prog == vxi11::kPortmapperProgram && vers == vxi11::kPortmapperVersion)
            Portmapper(c, x, xid, proc);
        else if (prog == DEVICE_CORE && vers == DEVICE_CORE_VERSION)
            Core(c, x, xid, proc);
        else if (prog == DEVICE_ASYNC && vers == DEVICE_ASYNC_VERSION)
            Async(c, x, xid, proc);
        else if (prog == DEVICE_CORE)
            Reply<char>(c, xid, PROG_MISMATCH, nullptr, nullptr);
        else
            Reply<char>(c, xid, PROG_UNAVAIL, nullptr, nullptr);
        xdr_destroy(&x);
    }

    // Answers the null procedure and GETPORT. Only the VXI-11 core program over TCP has a port to
    // report; for any other query the answer is 0, which means not registered. The abort port is
    // told by create_link instead.
    void Portmapper(Connection& c, XDR& x, u_int xid, u_int proc) {
        if (proc == 0) {
            Reply<char>(c, xid, SUCCESS, nullptr, nullptr);
            return;
        }
        pmap query{};
        if (proc != vxi11::kPortmapperGetPort) {
            Reply<char>(c, xid, PROC_UNAVAIL, nullptr, nullptr);
            return;
        }
        if (!xdr_pmap(&x, &query)) {
            Reply<char>(c, xid, GARBAGE_ARGS, nullptr, nullptr);
            return;
        }
        u_long port = query.pm_prog == DEVICE_CORE && query.pm_vers == DEVICE_CORE_VERSION &&
                              query.pm_prot == IPPROTO_TCP && ports[2] > 0
                          ? static_cast<u_long>(ports[2])
                          : 0;
        Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_u_long), &port);
    }

    // Decodes the arguments of a call. On failure it frees what was allocated so far and answers
    // GARBAGE_ARGS, so the caller just returns. On success the caller owns args and has to
    // xdr_free them where they hold strings or data.
    template <class T> bool Decode(Connection& c, XDR& x, u_int xid, xdrproc_t proc, T& args) {
        if (proc(&x, &args)) return true;
        xdr_free(proc, reinterpret_cast<char*>(&args));
        Reply<char>(c, xid, GARBAGE_ARGS, nullptr, nullptr);
        return false;
    }

    void Core(Connection& c, XDR& x, u_int xid, u_int proc) {
        switch (proc) {
        case 0:
            Reply<char>(c, xid, SUCCESS, nullptr, nullptr);
            return;
        case 10: { // create_link
            Create_LinkParms p{};
            if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), p)) return;
            Create_LinkResp r{};
            // Copies the name into an own string, so the decoded arguments can be freed right
            // after it.
            const std::string device = Upper(p.device ? p.device : "");
            xdr_free(reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), reinterpret_cast<char*>(&p));
            const auto comma = device.find(',');
            const std::string name = device.substr(0, comma);
            // "gpib0,17" gives the name GPIB0 and address 17; "gpib0" gives -1 and is refused
            // below unless that is the analyzer's address. For INST names the address is not
            // checked.
            const int address = comma == std::string::npos ? -1 : std::atoi(device.c_str() + comma + 1);
            if (name.rfind("INST", 0) != 0 && name.rfind("GPIB", 0) != 0) {
                r.error = vxi11::kInvalidAddress;
            } else if (name.rfind("GPIB", 0) == 0 && address != options.GpibAddress) {
                r.error = vxi11::kDeviceNotAccessible;
            } else {
                r.lid = nextLid++;
                r.maxRecvSize = kMaxRecvSize;
                // A port that is off is stored as -1 and reported as 0, because the field is
                // unsigned.
                r.abortPort = static_cast<u_short>(std::max(ports[4], 0));
                c.links[r.lid] = Vxi11Link{};
            }
            Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Create_LinkResp), &r);
            return;
        }
        case 11: { // device_write
            Device_WriteParms p{};
            if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), p)) return;
            Device_WriteResp r{};
            const auto it = c.links.find(p.lid);
            if (it == c.links.end()) {
                r.error = vxi11::kInvalidLinkId;
            } else {
                // a new message drops a reply not read (query interrupted)
                if (it->second.input.empty()) it->second.output.Clear();
                it->second.input.append(p.data.data_val, p.data.data_len);
                r.size = p.data.data_len;
                if (!ExecuteLines(c, it->second.input, it->second.output, (p.flags & vxi11::kFlagEnd) != 0)) {
                    // The arguments are freed on this path too. No reply follows, as the
                    // connection is about to close.
                    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), reinterpret_cast<char*>(&p));
                    return; // dropped
                }
            }
            xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), reinterpret_cast<char*>(&p));
            Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_WriteResp), &r);
            return;
        }
        case 12: { // device_read: answered when data is there or its time-out ends
            Device_ReadParms p{};
            if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Device_ReadParms), p)) return;
            if (!c.links.count(p.lid)) {
                Device_ReadResp r{};
                r.error = vxi11::kInvalidLinkId;
                Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), &r);
                return;
            }
            // The read is only noted here; ServeReads answers it, perhaps later in this same pass.
            // Waiting for the reply in this handler would hold up every other client.
            PendingRead read;
            read.xid = xid;
            read.lid = p.lid;
            // At least one byte, since a read of 0 bytes would never move through the reply.
            read.requestSize = std::max<std::size_t>(1, p.requestSize);
            read.unlimited = p.io_timeout == 0xFFFFFFFFul;
            read.deadline = Clock::now() + std::chrono::milliseconds(read.unlimited ? 0 : p.io_timeout);
            c.pendingReads.push_back(read);
            return;
        }
        case 15: { // device_clear
            Device_GenericParms p{};
            if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Device_GenericParms), p)) return;
            Device_Error r{};
            const auto it = c.links.find(p.lid);
            if (it == c.links.end()) {
                r.error = vxi11::kInvalidLinkId;
            } else {
                // Drops a half-sent message and replies not read. Reads already waiting stay
                // queued and end by new data, time-out or abort.
                it->second.input.clear();
                it->second.output.Clear();
            }
            Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_Error), &r);
            return;
        }
        case 23: { // destroy_link
            Device_Link lid = 0;
            if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Device_Link), lid)) return;
            Device_Error r{};
            // Reads still waiting on the link are not lost: ServeReads finds it gone and answers
            // them with the invalid link error.
            if (!c.links.erase(lid)) r.error = vxi11::kInvalidLinkId;
            Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_Error), &r);
            return;
        }
        default:
            Reply<char>(c, xid, PROC_UNAVAIL, nullptr, nullptr);
            return;
        }
    }

    // The abort channel: device_abort ends the link's reads that wait, on
    // whichever connection they were made, with the abort error.
    void Async(Connection& c, XDR& x, u_int xid, u_int proc) {
        if (proc == 0) {
            Reply<char>(c, xid, SUCCESS, nullptr, nullptr);
            return;
        }
        if (proc != device_abort) {
            Reply<char>(c, xid, PROC_UNAVAIL, nullptr, nullptr);
            return;
        }
        Device_Link lid = 0;
        if (!Decode(c, x, xid, reinterpret_cast<xdrproc_t>(xdr_Device_Link), lid)) return;
        Device_Error result{};
        // Stays the answer if no connection has the link. A link without waiting reads counts as
        // success.
        result.error = vxi11::kInvalidLinkId;
        for (Connection& core : connections) {
            if (!core.links.count(lid)) continue;
            result.error = vxi11::kNoError;
            for (auto it = core.pendingReads.begin(); it != core.pendingReads.end();) {
                if (it->lid != lid) {
                    ++it;
                    continue;
                }
                Device_ReadResp r{};
                r.error = vxi11::kAbort;
                // Goes to the connection that made the read, under the read's own xid; the abort
                // call gets its own answer on c below.
                Reply(core, it->xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), &r);
                it = core.pendingReads.erase(it);
            }
        }
        Reply(c, xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_Error), &result);
    }

    // Answers the device_reads whose data is ready or whose time has run out.
    void ServeReads(Connection& c, Clock::time_point now) {
        while (!c.pendingReads.empty()) {
            // A copy, because the entry is popped before its xid is used in the reply.
            const PendingRead read = c.pendingReads.front();
            const auto it = c.links.find(read.lid);
            Device_ReadResp r{};
            std::string data;
            if (it == c.links.end()) {
                r.error = vxi11::kInvalidLinkId;
            } else if (it->second.output.Ready(now)) {
                ReplyQueue& q = it->second.output;
                const std::string& text = q.replies.front().Text;
                // Hands out a long reply in pieces. "1.25\n" read with a request size of 3 gives
                // "1.2" with the request count reason and offset 3; the next read gives "5\n" with
                // the end and character reasons, and the reply is removed.
                const std::size_t n = std::min(read.requestSize, text.size() - q.offset);
                data = text.substr(q.offset, n);
                q.offset += n;
                if (q.offset == text.size()) {
                    q.replies.pop_front();
                    q.offset = 0;
                    r.reason = vxi11::kReasonEnd | (data.back() == '\n' ? vxi11::kReasonChar : 0);
                } else {
                    r.reason = vxi11::kReasonRequestCount;
                }
            } else if (!read.unlimited && now >= read.deadline) {
                // Reached only when no reply is due, so one that becomes ready at the deadline
                // still wins. The reply stays queued for a later read.
                r.error = vxi11::kIoTimeout;
            } else {
                return; // keeps its order: later reads wait behind it
            }
            // Points into the local string, which has to live until Reply has encoded it; r must
            // not be passed to xdr_free.
            r.data.data_len = static_cast<u_int>(data.size());
            r.data.data_val = data.data();
            c.pendingReads.pop_front();
            Reply(c, read.xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), &r);
        }
    }

    // --- the loop -------------------------------------------------------------

    // Moves ready replies to the socket's output.
    void Release(Connection& c, Clock::time_point now) {
        if (c.kind == Kind::Adapter && c.readRequested && now >= c.readDeadline && !c.replies.Ready(now))
            c.readRequested = false; // the adapter's read timed out; the reply stays with the instrument
        if (c.kind == Kind::Raw || (c.kind == Kind::Adapter && c.readRequested)) {
            // A raw client gets all due replies, up to the first that is not due. The adapter
            // hands over one reply for each ++read.
            while (c.replies.Ready(now)) {
                c.out += c.replies.replies.front().Text;
                c.replies.replies.pop_front();
                c.readRequested = false;
                if (c.kind == Kind::Adapter) break;
            }
        }
        if (c.kind == Kind::Vxi11) ServeReads(c, now);
    }

    // When the loop has to look again without a socket event.
    std::optional<Clock::time_point> NextWake(const Connection& c) const {
        std::optional<Clock::time_point> t;
        // Keeps the smaller of the times offered; t stays empty if there is nothing to wait for.
        auto earliest = [&](Clock::time_point p) { t = t ? std::min(*t, p) : p; };
        // Without a ++read the adapter's reply is left out: it could not be released, and its past
        // due time would make poll return at once again and again.
        if (!c.replies.replies.empty() && (c.kind == Kind::Raw || c.readRequested))
            earliest(c.replies.replies.front().ReadyAt);
        if (c.kind == Kind::Adapter && c.readRequested) earliest(c.readDeadline);
        if (!c.pendingReads.empty()) {
            // Only the front read counts, as ServeReads does not go past it. An unlimited read
            // without a reply sets no time.
            const PendingRead& r = c.pendingReads.front();
            const auto it = c.links.find(r.lid);
            if (it != c.links.end() && !it->second.output.replies.empty())
                earliest(it->second.output.replies.front().ReadyAt);
            if (!r.unlimited) earliest(r.deadline);
        }
        return t;
    }

    // Adds the client at the end of the list, which Run relies on. The adapter starts at the
    // analyzer's address, so a client may send data without ++addr.
    void Accept(int listener, Kind kind) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        Connection c;
        c.kind = kind;
        c.fd = fd;
        c.gpibAddress = options.GpibAddress;
        connections.push_back(std::move(c));
    }

    void Input(Connection& c) {
        char buf[16384];
        // Reads until the socket is empty, then parses once. The limit leaves room for the largest
        // fragment with its 4-byte mark.
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.in.append(buf, static_cast<std::size_t>(n));
                if (c.in.size() > kMaxRecord + 8) {
                    c.closing = true;
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The end of the stream counts as a full close, so output not sent yet is dropped.
            // Complete raw lines received before it are still executed by RawInput below.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                c.closing = true;
                c.out.clear();
            }
            break;
        }
        switch (c.kind) {
        case Kind::Raw:
            RawInput(c);
            break;
        case Kind::Adapter:
            AdapterInput(c);
            break;
        case Kind::Vxi11:
            Vxi11Input(c);
            break;
        }
    }

    void Output(Connection& c) {
        while (!c.out.empty()) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end
            // the process. What the socket does not take stays in out for the next POLLOUT.
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            c.closing = true;
            c.out.clear();
            return;
        }
    }

    void Run() {
        const Kind kinds[5] = {Kind::Raw, Kind::Adapter, Kind::Vxi11, Kind::Vxi11, Kind::Vxi11};
        while (!stop) {
            std::vector<pollfd> fds;
            // The order is fixed: entry 0 is the wake pipe, 1 to 5 are the listeners, and
            // connections follow from 6 in list order. Listeners that are off stay in as -1, which
            // poll ignores.
            fds.push_back({wake[0], POLLIN, 0});
            for (int l : listeners)
                fds.push_back({l, static_cast<short>(l >= 0 ? POLLIN : 0), 0});
            std::optional<Clock::time_point> wakeAt;
            for (Connection& c : connections) {
                // POLLOUT is asked for only with output waiting; an idle socket is nearly always
                // writable and would keep poll from sleeping.
                fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
                if (auto t = NextWake(c)) wakeAt = wakeAt ? std::min(*wakeAt, *t) : *t;
            }
            int timeout = -1;
            if (wakeAt) {
                // Rounded up: with 0.4 ms left, 0 would make the loop spin until the time is
                // reached, while 1 sleeps past it. Times already over give 0, and the upper limit
                // keeps the value inside int.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()).count();
                timeout = static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
            // The byte is left in the pipe and the stop flag is not reset, so a stopped server
            // does not run again.
            if (fds[0].revents & POLLIN) break;
            for (int i = 0; i < 5; ++i)
                if (listeners[i] >= 0 && (fds[1 + i].revents & POLLIN)) Accept(listeners[i], kinds[i]);
            std::size_t k = 6;
            const auto now = Clock::now();
            for (auto it = connections.begin(); it != connections.end();) {
                Connection& c = *it;
                // Clients accepted in this pass are at the end of the list and have no poll entry
                // yet, hence the test of k. They are read in the next pass.
                if (k < fds.size() && fds[k].fd == c.fd) {
                    if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) Input(c);
                    ++k;
                }
                // Done for every connection, with or without a socket event, because a reply may
                // have become due by time alone.
                if (!c.closing) {
                    Release(c, now);
                    Output(c);
                }
                if (c.closing && c.out.empty()) {
                    ::close(c.fd);
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
};

SimServer::SimServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SimServer::~SimServer() {
    Stop();
}

bool SimServer::Listen(std::string& error) {
    // Non-blocking, so the write in Stop cannot hang; close-on-exec keeps the pipe out of child
    // processes.
    if (::pipe2(impl_->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // the gateway's abort channel on a free port, which create_link tells
    const int wanted[5] = {impl_->options.RawPort, impl_->options.AdapterPort, impl_->options.Vxi11Port,
                           impl_->options.PortmapperPort, impl_->options.Vxi11Port < 0 ? -1 : 0};
    // A port of -1 is skipped and leaves its listener and port at -1. If one fails, those opened
    // before stay open until the server is destroyed.
    for (int i = 0; i < 5; ++i) {
        if (wanted[i] < 0) continue;
        impl_->listeners[i] = ListenOn(impl_->options.BindAddress, wanted[i], error, impl_->ports[i]);
        if (impl_->listeners[i] < 0) return false;
    }
    return true;
}

// The getters read the positions Listen filled, so with a configured port of 0 they give the port
// the system picked.
int SimServer::RawPort() const {
    return impl_->ports[0];
}
int SimServer::AdapterPort() const {
    return impl_->ports[1];
}
int SimServer::Vxi11Port() const {
    return impl_->ports[2];
}
int SimServer::PortmapperPort() const {
    return impl_->ports[3];
}

void SimServer::Run() {
    impl_->Run();
}

// To be called once: assigning to a thread that is still joinable ends the program.
void SimServer::Start() {
    thread_ = std::thread([this] { impl_->Run(); });
}

void SimServer::Stop() {
    // The flag ends a pass that is running, the byte wakes a poll that is sleeping. Without Listen
    // there is no pipe, and after Run was called directly there is no thread to join.
    impl_->stop = true;
    if (impl_->wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl_->wake[1], &b, 1);
    }
    if (thread_.joinable()) thread_.join();
}

void SimServer::SetFaults(const Faults& faults) {
    // The same lock as in Execute, so the change falls between two messages.
    std::lock_guard lock(impl_->analyzerMutex);
    impl_->analyzer.SetFaults(faults);
}

} // namespace sim
