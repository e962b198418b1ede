// VXI-11 transport: LAN/GPIB gateways and LAN instruments over the ONC RPC
// core channel (create_link, device_write, device_read, device_clear,
// destroy_link), with libtirpc. The connection is made by our own socket code
// so that connecting, too, keeps to the session's deadline.
#include "instrument/vxi11link.h"

#include "instrument/links.h"
#include "instrument/sicl.h"
#include "instrument/socketio.h"
#include "instrument/vxi11proto.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <rpc/pmap_prot.h>
#include <rpc/rpc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sicl {
namespace {

std::atomic<long> nextClientId{1};

// The RPC library writes to its socket with write(), which raises SIGPIPE when
// the gateway has gone; that must become an error status, not the end of the
// program. Only the default disposition is changed.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
}

timeval RpcTimeout(const Deadline& deadline, long extraMs) {
    long ms = deadline.Unlimited() ? 24L * 3600 * 1000 : deadline.RemainingMs() + extraMs;
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

// The io_timeout field: what is left of the deadline.
u_long IoTimeout(const Deadline& deadline) {
    return deadline.Unlimited() ? 0xFFFFFFFFul : static_cast<u_long>(deadline.RemainingMs());
}

int FromRpc(clnt_stat st) {
    switch (st) {
    case RPC_SUCCESS:
        return 0;
    case RPC_TIMEDOUT:
        return I_ERR_TIMEOUT;
    case RPC_CANTSEND:
    case RPC_CANTRECV:
        return I_ERR_NOCONN;
    default:
        return I_ERR_IO;
    }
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

// An RPC client over a socket connected within the deadline; the client owns
// the socket.
CLIENT* Client(const std::string& host, int port, unsigned long prog, unsigned long vers,
               const Deadline& deadline, int& status) {
    Socket s;
    status = s.Connect(host, port, deadline);
    if (status) return nullptr;
    // the RPC library does its own blocking I/O with its own time-outs
    const int flags = ::fcntl(s.Fd(), F_GETFL);
    ::fcntl(s.Fd(), F_SETFL, flags & ~O_NONBLOCK);
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    ::getpeername(s.Fd(), reinterpret_cast<sockaddr*>(&peer), &len);
    netbuf addr{len, len, &peer};
    CLIENT* c = clnt_vc_create(s.Fd(), &addr, prog, vers, 0, 0);
    if (!c) {
        status = I_ERR_IO;
        return nullptr;
    }
    s.Release();
    clnt_control(c, CLSET_FD_CLOSE, nullptr);
    return c;
}

class Vxi11Link : public Link {
  public:
    Vxi11Link(CLIENT* client, Device_Link lid, u_long maxRecv)
        : client_(client), lid_(lid), maxRecv_(maxRecv) {}
    ~Vxi11Link() override {
        Device_Error result{};
        Device_Link lid = lid_;
        clnt_call(client_, 23, reinterpret_cast<xdrproc_t>(xdr_Device_Link), reinterpret_cast<char*>(&lid),
                  reinterpret_cast<xdrproc_t>(xdr_Device_Error), reinterpret_cast<char*>(&result),
                  RpcTimeout(Deadline::After(kHousekeepingMs), 0));
        clnt_destroy(client_);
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
            const clnt_stat st =
                clnt_call(client_, 11, reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms),
                          reinterpret_cast<char*>(&p), reinterpret_cast<xdrproc_t>(xdr_Device_WriteResp),
                          reinterpret_cast<char*>(&r), RpcTimeout(deadline, kRpcGraceMs));
            if (st != RPC_SUCCESS) return FromRpc(st);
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
        const clnt_stat st =
            clnt_call(client_, 12, reinterpret_cast<xdrproc_t>(xdr_Device_ReadParms),
                      reinterpret_cast<char*>(&p), reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp),
                      reinterpret_cast<char*>(&r), RpcTimeout(deadline, kRpcGraceMs));
        if (st != RPC_SUCCESS) return FromRpc(st);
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
        const clnt_stat st =
            clnt_call(client_, 15, reinterpret_cast<xdrproc_t>(xdr_Device_GenericParms),
                      reinterpret_cast<char*>(&p), reinterpret_cast<xdrproc_t>(xdr_Device_Error),
                      reinterpret_cast<char*>(&r), RpcTimeout(deadline, kRpcGraceMs));
        return st != RPC_SUCCESS ? FromRpc(st) : FromDevice(r.error);
    }

  private:
    CLIENT* client_;
    Device_Link lid_;
    u_long maxRecv_;
};

} // namespace

int QueryCorePort(const std::string& host, int pmapPort, const Deadline& deadline, int& port) {
    int status = 0;
    CLIENT* c =
        Client(host, pmapPort, vxi11::kPortmapperProgram, vxi11::kPortmapperVersion, deadline, status);
    if (!c) return status;
    pmap query{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
    u_long result = 0;
    const clnt_stat st = clnt_call(c, vxi11::kPortmapperGetPort, reinterpret_cast<xdrproc_t>(xdr_pmap),
                                   reinterpret_cast<char*>(&query), reinterpret_cast<xdrproc_t>(xdr_u_long),
                                   reinterpret_cast<char*>(&result), RpcTimeout(deadline, 0));
    clnt_destroy(c);
    if (st != RPC_SUCCESS) return FromRpc(st);
    if (result == 0 || result > 65535) return I_ERR_NODEV;
    port = static_cast<int>(result);
    return 0;
}

std::unique_ptr<Link> OpenVxi11Link(const Address& address, const Deadline& deadline, int& status) {
    IgnoreBrokenPipes();
    int port = address.Port;
    if (port == 0 && (status = QueryCorePort(address.Host, vxi11::kPortmapperPort, deadline, port)))
        return nullptr;
    CLIENT* c = Client(address.Host, port, DEVICE_CORE, DEVICE_CORE_VERSION, deadline, status);
    if (!c) return nullptr;
    std::string device = address.Device;
    if (address.Primary >= 0) device += "," + std::to_string(address.Primary);
    Create_LinkParms p{};
    p.clientId = nextClientId++;
    p.lockDevice = 0;
    p.lock_timeout = 0;
    p.device = device.data();
    Create_LinkResp r{};
    const clnt_stat st =
        clnt_call(c, 10, reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), reinterpret_cast<char*>(&p),
                  reinterpret_cast<xdrproc_t>(xdr_Create_LinkResp), reinterpret_cast<char*>(&r),
                  RpcTimeout(deadline, 0));
    if (st != RPC_SUCCESS || r.error != vxi11::kNoError) {
        status = st != RPC_SUCCESS ? FromRpc(st) : FromDevice(r.error);
        clnt_destroy(c);
        return nullptr;
    }
    status = 0;
    return std::make_unique<Vxi11Link>(c, r.lid, std::max<u_long>(r.maxRecvSize, 64));
}

} // namespace sicl
