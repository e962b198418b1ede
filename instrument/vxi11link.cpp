// VXI-11 transport: LAN/GPIB gateways and LAN instruments over the ONC RPC
// core channel (create_link, device_write, device_read, device_clear,
// destroy_link, and device_abort on the abort channel). The messages are encoded with the XDR routines of
// libtirpc and rpcgen; the calls themselves go over our own socket code, because the RPC library's client
// waits per read, not per call, and cannot be stopped: a peer that keeps sending bytes would hold it for
// good. Here every call, connecting included, ends at its deadline or its stop request.
#include "instrument/vxi11link.h"

#include "instrument/links.h"
#include "instrument/sicl.h"
#include "instrument/socketio.h"
#include "vxi11/vxi11proto.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <rpc/pmap_prot.h>
#include <rpc/rpc.h>

namespace sicl {
namespace {

// Longest RPC record taken from a peer; a device_read reply of a whole
// chunk needs about 16 KiB.
constexpr std::size_t kMaxRecord = 1 << 20;
constexpr std::uint32_t kLastFragment = 0x80000000u;
constexpr u_int kRpcVersion = 2;
constexpr u_int kCall = 0;
constexpr u_int kReply = 1;
constexpr u_int kMaxAuthBytes = 400;

std::atomic<long> nextClientId{1};
// Transaction ids: a start that differs from run to run, so that a reply
// meant for an earlier run of the program is not taken for ours.
std::atomic<u_int> nextXid{static_cast<u_int>(Clock::now().time_since_epoch().count())};

// A call that the gateway still holds when its reply did not come is ended
// with device_abort on the gateway's abort channel, which gets this long.
constexpr long kAbortMs = 250;

// The io_timeout field: what is left of the deadline.
u_long IoTimeout(const Deadline& deadline) {
    return deadline.Unlimited() ? 0xFFFFFFFFul : static_cast<u_long>(deadline.RemainingMs());
}

int FromDevice(long error) {
    switch (error) {
    case vxi11::kNoError:
        return 0;
    case vxi11::kIoTimeout:
        return I_ERR_TIMEOUT;
    case vxi11::kDeviceNotAccessible:
        return I_ERR_NODEV;
    case vxi11::kInvalidAddress:
        return I_ERR_BADADDR;
    case vxi11::kParameterError:
        return I_ERR_PARAM;
    default:
        return I_ERR_IO;
    }
}

// An ONC RPC client of one program over one TCP connection (record marking).
// A call sends its record and waits for the reply with its transaction id
// until the deadline; replies to calls that gave up earlier are skipped as
// they arrive. Bytes that cannot be a reply end the connection: the stream is
// out of step for good, and every later call fails at once.
class RpcChannel {
  public:
    RpcChannel(Socket socket, u_long program, u_long version)
        : socket_(std::move(socket)), program_(program), version_(version) {}

    int Call(u_int proc, xdrproc_t argsProc, const void* args, xdrproc_t resultProc, void* result,
             const Deadline& deadline) {
        if (!socket_.IsOpen()) return I_ERR_NOCONN;
        const u_int xid = nextXid++;
        std::string record;
        if (!Encode(xid, proc, argsProc, args, record)) return I_ERR_PARAM;
        if (const int status = socket_.SendAll(record, deadline)) {
            socket_.Close(); // a record sent in part leaves the peer out of step
            return status;
        }
        for (;;) {
            std::string reply;
            if (const int status = NextRecord(reply, deadline)) return status;
            bool mine = false;
            const int status = Decode(reply, xid, resultProc, result, mine);
            if (mine || status) return status;
        }
    }

  private:
    bool Encode(u_int xid, u_int proc, xdrproc_t argsProc, const void* args, std::string& record) const {
        void* a = const_cast<void*>(args);
        const u_long argsSize = argsProc ? xdr_sizeof(argsProc, a) : 0;
        record.assign(4 + 40 + argsSize, '\0');
        XDR x;
        xdrmem_create(&x, record.data() + 4, static_cast<u_int>(record.size() - 4), XDR_ENCODE);
        u_int header[] = {xid,
                          kCall,
                          kRpcVersion,
                          static_cast<u_int>(program_),
                          static_cast<u_int>(version_),
                          proc,
                          0 /*AUTH_NONE*/,
                          0,
                          0 /*AUTH_NONE*/,
                          0};
        bool ok = true;
        for (u_int& word : header)
            ok = ok && xdr_u_int(&x, &word);
        ok = ok && (!argsProc || argsProc(&x, a));
        const u_int length = xdr_getpos(&x);
        xdr_destroy(&x);
        if (!ok) return false;
        record.resize(4 + length);
        const std::uint32_t mark = htonl(kLastFragment | length);
        std::memcpy(record.data(), &mark, 4);
        return true;
    }

    // Moves the next whole record out of the received bytes, reading more
    // until it is there or the deadline passes.
    int NextRecord(std::string& record, const Deadline& deadline) {
        for (;;) {
            const int found = TakeRecord(record);
            if (found > 0) return 0;
            if (found < 0) {
                socket_.Close();
                return I_ERR_IO;
            }
            if (const int status = socket_.Receive(in_, 16384, deadline)) {
                if (status != I_ERR_TIMEOUT && status != I_ERR_ABORTED) socket_.Close();
                return status;
            }
        }
    }

    // 1 with the record taken from in_, 0 when it has not all arrived, -1
    // when the bytes cannot be a record of a sane size.
    int TakeRecord(std::string& record) {
        std::size_t at = 0;
        for (;;) {
            if (in_.size() < at + 4) return 0;
            std::uint32_t mark;
            std::memcpy(&mark, in_.data() + at, 4);
            mark = ntohl(mark);
            const std::size_t length = mark & ~kLastFragment;
            if (at + 4 + length > kMaxRecord) return -1;
            if (in_.size() < at + 4 + length) return 0;
            at += 4 + length;
            if (mark & kLastFragment) break;
        }
        record.clear();
        for (std::size_t p = 0; p < at;) {
            std::uint32_t mark;
            std::memcpy(&mark, in_.data() + p, 4);
            const std::size_t length = ntohl(mark) & ~kLastFragment;
            record.append(in_, p + 4, length);
            p += 4 + length;
        }
        in_.erase(0, at);
        return 1;
    }

    // Reads the reply's header and, when it answers xid, its result.
    int Decode(std::string& reply, u_int xid, xdrproc_t resultProc, void* result, bool& mine) {
        XDR x;
        xdrmem_create(&x, reply.data(), static_cast<u_int>(reply.size()), XDR_DECODE);
        u_int replyXid = 0, type = 0, replyStat = 0;
        bool ok =
            xdr_u_int(&x, &replyXid) && xdr_u_int(&x, &type) && type == kReply && xdr_u_int(&x, &replyStat);
        if (!ok) {
            xdr_destroy(&x);
            socket_.Close();
            return I_ERR_IO;
        }
        mine = replyXid == xid;
        int status = 0;
        if (!mine) {
            status = 0; // an answer to a call that gave up earlier
        } else if (replyStat != 0) {
            status = I_ERR_IO; // the call was rejected (RPC version or authentication)
        } else {
            u_int flavor = 0, length = 0, acceptStat = 0;
            char verifier[kMaxAuthBytes];
            ok = xdr_u_int(&x, &flavor) && xdr_u_int(&x, &length) && length <= kMaxAuthBytes &&
                 (length == 0 || xdr_opaque(&x, verifier, length)) && xdr_u_int(&x, &acceptStat);
            if (!ok || acceptStat != 0) {
                status = I_ERR_IO; // program, version or procedure unavailable, or garbage
            } else if (resultProc && !resultProc(&x, result)) {
                xdr_free(resultProc, static_cast<char*>(result));
                status = I_ERR_IO;
            }
        }
        xdr_destroy(&x);
        return status;
    }

    Socket socket_;
    u_long program_;
    u_long version_;
    std::string in_; // bytes received and not yet taken as a record
};

// A channel to host:port, connected within the deadline.
std::unique_ptr<RpcChannel> Channel(const std::string& host, int port, u_long program, u_long version,
                                    const Deadline& deadline, int& status) {
    Socket s;
    status = s.Connect(host, port, deadline);
    if (status) return nullptr;
    return std::make_unique<RpcChannel>(std::move(s), program, version);
}

template <class Args, class Result>
int Call(RpcChannel& channel, u_int proc, xdrproc_t argsProc, const Args& args, xdrproc_t resultProc,
         Result& result, const Deadline& deadline) {
    return channel.Call(proc, argsProc, &args, resultProc, &result, deadline);
}

// How long a link call waits for its reply: the I/O time-out it carries and
// a little more, so that the gateway's own time-out answer arrives before
// the call gives up.
Deadline ReplyDeadline(const Deadline& io) {
    return io.Unlimited() ? io : io.Later(std::min<long>(kRpcGraceMs, io.RemainingMs() / 2));
}

bool ReplyMissing(int status) {
    return status == I_ERR_TIMEOUT || status == I_ERR_ABORTED;
}

class Vxi11Link : public Link {
  public:
    Vxi11Link(std::unique_ptr<RpcChannel> channel, std::string host, int abortPort, Device_Link lid,
              u_long maxRecv)
        : channel_(std::move(channel)), host_(std::move(host)), abortPort_(abortPort), lid_(lid),
          maxRecv_(maxRecv) {}
    ~Vxi11Link() override {
        Device_Error result{};
        Call(*channel_, 23, reinterpret_cast<xdrproc_t>(xdr_Device_Link), lid_,
             reinterpret_cast<xdrproc_t>(xdr_Device_Error), result, Deadline::After(kHousekeepingMs));
    }

    int Write(const std::string& data, bool end, const Deadline& deadline) override {
        std::size_t sent = 0;
        do {
            const std::size_t n = std::min<std::size_t>(data.size() - sent, maxRecv_);
            const bool last = sent + n == data.size();
            Device_WriteParms p{};
            p.lid = lid_;
            p.io_timeout = IoTimeout(deadline);
            p.flags = last && end ? vxi11::kFlagEnd : 0;
            p.data.data_len = static_cast<u_int>(n);
            p.data.data_val = const_cast<char*>(data.data() + sent);
            Device_WriteResp r{};
            if (const int status =
                    Call(*channel_, 11, reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), p,
                         reinterpret_cast<xdrproc_t>(xdr_Device_WriteResp), r, ReplyDeadline(deadline)))
                return Abandoned(status);
            if (r.error != vxi11::kNoError) return FromDevice(r.error);
            if (r.size == 0 && n > 0) return I_ERR_IO;
            sent += std::min<std::size_t>(r.size, n);
        } while (sent < data.size());
        return 0;
    }

    int Read(std::string& out, std::size_t max, bool& end, const Deadline& deadline) override {
        end = false;
        Device_ReadParms p{};
        p.lid = lid_;
        p.requestSize = static_cast<u_long>(max);
        p.io_timeout = IoTimeout(deadline);
        p.flags = vxi11::kFlagTermCharSet;
        p.termChar = '\n';
        Device_ReadResp r{};
        if (const int status =
                Call(*channel_, 12, reinterpret_cast<xdrproc_t>(xdr_Device_ReadParms), p,
                     reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), r, ReplyDeadline(deadline)))
            return Abandoned(status);
        const std::size_t n = std::min<std::size_t>(r.data.data_len, max);
        out.append(r.data.data_val ? r.data.data_val : "", n);
        const long error = r.error, reason = r.reason;
        xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(&r));
        if (error != vxi11::kNoError) return FromDevice(error);
        end = (reason & vxi11::kReasonEnd) != 0;
        return n > 0 || end ? 0 : I_ERR_IO;
    }

    int Clear(const Deadline& deadline) override {
        Device_GenericParms p{};
        p.lid = lid_;
        p.io_timeout = IoTimeout(deadline);
        Device_Error r{};
        if (const int status =
                Call(*channel_, 15, reinterpret_cast<xdrproc_t>(xdr_Device_GenericParms), p,
                     reinterpret_cast<xdrproc_t>(xdr_Device_Error), r, ReplyDeadline(deadline)))
            return Abandoned(status);
        return FromDevice(r.error);
    }

  private:
    // A call whose reply did not come may still be held by the gateway, which
    // would keep the link's later calls waiting behind it: device_abort ends
    // it (its late reply is then skipped). A gateway whose abort channel does
    // not answer is not asked again.
    int Abandoned(int status) {
        if (!ReplyMissing(status) || abortPort_ <= 0) return status;
        const Deadline deadline = Deadline::After(kAbortMs);
        int openStatus = 0;
        if (!abort_)
            abort_ = Channel(host_, abortPort_, DEVICE_ASYNC, DEVICE_ASYNC_VERSION, deadline, openStatus);
        Device_Error r{};
        if (!abort_ || Call(*abort_, device_abort, reinterpret_cast<xdrproc_t>(xdr_Device_Link), lid_,
                            reinterpret_cast<xdrproc_t>(xdr_Device_Error), r, deadline) != 0) {
            abort_.reset();
            abortPort_ = 0;
        }
        return status;
    }

    std::unique_ptr<RpcChannel> channel_;
    std::string host_;
    int abortPort_;
    std::unique_ptr<RpcChannel> abort_; // the abort channel, once it was needed
    Device_Link lid_;
    u_long maxRecv_;
};

} // namespace

int QueryCorePort(const std::string& host, int pmapPort, const Deadline& deadline, int& port) {
    int status = 0;
    const auto channel =
        Channel(host, pmapPort, vxi11::kPortmapperProgram, vxi11::kPortmapperVersion, deadline, status);
    if (!channel) return status;
    pmap query{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
    u_long result = 0;
    status = Call(*channel, vxi11::kPortmapperGetPort, reinterpret_cast<xdrproc_t>(xdr_pmap), query,
                  reinterpret_cast<xdrproc_t>(xdr_u_long), result, deadline);
    if (status) return status;
    if (result == 0 || result > 65535) return I_ERR_NODEV;
    port = static_cast<int>(result);
    return 0;
}

std::unique_ptr<Link> OpenVxi11Link(const Address& address, const Deadline& deadline, int& status) {
    int port = address.Port;
    if (port == 0 && (status = QueryCorePort(address.Host, vxi11::kPortmapperPort, deadline, port)))
        return nullptr;
    auto channel = Channel(address.Host, port, DEVICE_CORE, DEVICE_CORE_VERSION, deadline, status);
    if (!channel) return nullptr;
    std::string device = address.Device;
    if (address.Primary >= 0) device += "," + std::to_string(address.Primary);
    Create_LinkParms p{};
    p.clientId = nextClientId++;
    p.lockDevice = 0;
    p.lock_timeout = 0;
    p.device = device.data();
    Create_LinkResp r{};
    status = Call(*channel, 10, reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), p,
                  reinterpret_cast<xdrproc_t>(xdr_Create_LinkResp), r, deadline);
    if (status == 0 && r.error != vxi11::kNoError) status = FromDevice(r.error);
    if (status) return nullptr;
    return std::make_unique<Vxi11Link>(std::move(channel), address.Host, r.abortPort, r.lid,
                                       std::max<u_long>(r.maxRecvSize, 64));
}

} // namespace sicl
