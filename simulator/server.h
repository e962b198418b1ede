#pragma once
// quarvex-sim's network side: the simulated analyzer on loopback (or any
// address) over three protocols, each on a port of its own:
//   raw socket   command lines in, reply lines out (what LAN instruments speak)
//   "++" adapter a GPIB-Ethernet adapter of the "++addr" kind with the analyzer
//                at one GPIB address behind it
//   VXI-11       the core channel of a LAN/GPIB gateway (create_link,
//                device_write, device_read, device_clear, destroy_link), its
//                abort channel (device_abort) on a free port, and
//                the portmapper's GETPORT on the same port and, optionally,
//                on a portmapper port of its own
// All connections share one analyzer; each keeps its own replies. One thread
// serves everything with poll(), so slow replies never block other clients.

#include "simulator/analyzer.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace sim {

struct ServerOptions {
    std::string BindAddress = "127.0.0.1";
    int RawPort = 5025;      // -1: off, 0: any free port
    int AdapterPort = 1234;  // -1: off, 0: any free port
    int Vxi11Port = 5030;    // -1: off, 0: any free port
    int PortmapperPort = -1; // -1: off (111 is the standard one)
    int GpibAddress = 17;    // where the analyzer answers behind adapter and gateway
    std::string DropOn;      // fault: close a connection that sends a message containing this
    AnalyzerConfig Analyzer;
};

class SimServer {
  public:
    explicit SimServer(ServerOptions options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens the listening sockets; false with a message when one cannot be had.
    bool Listen(std::string& error);
    // The ports actually listened on (-1 when off).
    int RawPort() const;
    int AdapterPort() const;
    int Vxi11Port() const;
    int PortmapperPort() const;

    // Serves until Stop(); call after Listen().
    void Run();
    // Run() on a thread of its own.
    void Start();
    // Ends Run() from any thread (and joins the thread of Start()).
    void Stop();

    // Changes the faults of the shared analyzer (takes effect with the next message).
    void SetFaults(const Faults& faults);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
};

} // namespace sim
