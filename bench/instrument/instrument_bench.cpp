// Speed of trace reads: one 401-pair trace reply through the socket
// transport, and the whole exchange of a "Read New Spectrum" (two sweeps,
// four traces) with a zero sweep time. The CPU column is the program's own
// share (the device runs on another thread); the time column includes the
// device and the loopback. The engine's run of the same exchange shows what
// the acquisition engine adds.
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuringstate.h"
#include "instrument/siclobject.h"
#include "instrument/simlink.h"
#include "simulator/analyzer.h"
#include "simulator/server.h"
#include "tests/instrument/cannedserver.h"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The analyzer link with two buffers that the traces are read into.
struct LinkWithTraces : MeasuringState {
    std::array<double, 401> TraceA{};
    std::array<double, 401> TraceB{};
};

std::string TraceReply() {
    std::string reply;
    for (int i = 0; i < 401; ++i)
        reply += (i ? "," : "") + sim::FormatAnalyzerReal(1234.5678 + i * 17.25) + "," +
                 sim::FormatAnalyzerReal(0);
    return reply + "\n";
}

void BM_TraceReplyOverSocket(benchmark::State& state) {
    CannedServer device(TraceReply());
    TSicl sicl(device.Address(), 2000);
    std::int32_t id = 0;
    sicl.OpenDevice(17, id);
    std::vector<double> values(401);
    for (auto _ : state) {
        sicl.WriteText(id, "OUTPDTRC?");
        sicl.ReadReals(id, 401, values);
        benchmark::DoNotOptimize(values.data());
    }
    if (values[400] != 1234.5678 + 400 * 17.25) state.SkipWithError("trace not read");
    sicl.CloseDevice(id);
}
BENCHMARK(BM_TraceReplyOverSocket)->Unit(benchmark::kMicrosecond);

// The analyzer traffic of "Read New Spectrum" without the spot measurement.
void NewSpectrum(LinkWithTraces& s) {
    SetSweepRange(s, s.DeviceStartKHz, 5000);
    SendCommand(s, "MEAS IMPH;SING");
    WaitComplete(s, 30000);
    ReadTrace(s, "B", s.TraceB);
    ReadTrace(s, "A", s.TraceA);
    SetSweepRange(s, 5000, s.DeviceStopKHz);
    SendCommand(s, "SING");
    WaitComplete(s, 30000);
    ReadTrace(s, "B", s.TraceB);
    ReadTrace(s, "A", s.TraceA);
}

void Spectrum(benchmark::State& state, const std::string& interfaceName) {
    LinkWithTraces s;
    s.Sicl = std::make_shared<TSicl>(interfaceName, 2000);
    s.Sicl->OpenDevice(17, s.DeviceId);
    s.DeviceStartKHz = 0.04;
    s.DeviceStopKHz = 110000;
    for (auto _ : state)
        NewSpectrum(s);
    if (s.Sicl->Status != 0 || s.TraceA[400] <= 0) state.SkipWithError("exchange failed");
    s.Sicl->CloseDevice(s.DeviceId);
}

// quarvex-sim on a raw socket with sweeps that take no time, started; null
// (and the benchmark skipped) when it cannot listen.
std::unique_ptr<sim::SimServer> StartRawServer(benchmark::State& state) {
    sim::ServerOptions o;
    o.RawPort = 0;
    o.AdapterPort = o.Vxi11Port = -1;
    o.Analyzer.SweepTimeMs = 0;
    auto server = std::make_unique<sim::SimServer>(o);
    std::string error;
    if (!server->Listen(error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    server->Start();
    return server;
}

void BM_NewSpectrumOverSocket(benchmark::State& state) {
    const auto server = StartRawServer(state);
    if (!server) return;
    Spectrum(state, "127.0.0.1:" + std::to_string(server->RawPort()));
    server->Stop();
}
BENCHMARK(BM_NewSpectrumOverSocket)->Unit(benchmark::kMillisecond);

// The same through the acquisition engine, as the window and quarvex-cli run
// it: a stoppable run, the sweeps kept as results, and the analyzer set back
// to the display afterwards (a few more commands).
class QuietHost : public acquisition::Host {
  public:
    void Log(const std::string&) override {}
    void Progress(const std::string&) override {}
    bool Confirm(const std::string&) override { return true; }
};

void BM_NewSpectrumThroughEngineOverSocket(benchmark::State& state) {
    const auto server = StartRawServer(state);
    if (!server) return;
    TSicl sicl("127.0.0.1:" + std::to_string(server->RawPort()), 2000);
    std::int32_t id = 0;
    sicl.OpenDevice(17, id);
    QuietHost host;
    std::atomic<bool> stop{false};
    acquisition::Run run(host, stop, hp4294::Device{&sicl, id});
    acquisition::Display display{1, true, false, 0.04, 110000, 0.04, 110000};
    std::vector<acquisition::Sweep> sweeps;
    for (auto _ : state)
        acquisition::Execute(
            run, [&](acquisition::Run& r) { sweeps = acquisition::NewSpectrum(r, 0.04, 110000, display); });
    if (sweeps.size() != 2 || sweeps[1].Z.back() <= 0) state.SkipWithError("exchange failed");
    sicl.CloseDevice(id);
    server->Stop();
}
BENCHMARK(BM_NewSpectrumThroughEngineOverSocket)->Unit(benchmark::kMillisecond);

void BM_NewSpectrumInProcess(benchmark::State& state) {
    sicl::ResetSimulators();
    Spectrum(state, "sim0");
}
BENCHMARK(BM_NewSpectrumInProcess)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
