// quarvex-sim: the simulated 4294A impedance analyzer as a network server.
#include "simulator/server.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// A signal handler receives nothing but the signal number, so it reaches the server through this
// pointer. It is null except while main is in or about to enter Run, and OnSignal then does
// nothing.
sim::SimServer* running = nullptr;

void OnSignal(int) {
    if (running) running->Stop();
}

// The values in brackets are plain text, not taken from the options. The sweep time of 800 is set
// in main and must be changed in both places; the sample data repeat what Preset and
// MaterialSetSample build.
const char* kHelp = R"(Usage: quarvex-sim [options]

Simulated Agilent 4294A impedance analyzer with a piezoceramic sample on its
test fixture. It understands the analyzer commands Quarvex sends (PRES, *OPC?,
STAR/STOP/CENT/SPAN, POIN, MEAS with all 20 parameters, SING/CONT/HOLD,
TRAC A/B, FMT, AUTO, OUTPDTRC?, PAVERFACT/PAVER/AVERREST, POWMOD/POWE,
DCMOD/DCV/DCO, COMA/COMB/COMSTA/COMSTB, *IDN?, OUTPERRO?) and answers like the
instrument: reals as +4.0000E+01, traces as comma-separated pairs.

It listens on the loopback interface, one port per protocol:
  --port N            raw socket (command lines in, replies out)      [5025]
  --adapter-port N    "++" GPIB-Ethernet adapter protocol             [1234]
  --vxi11-port N      VXI-11 core channel of a LAN/GPIB gateway       [5030]
  --portmapper-port N  portmapper answering GETPORT for the core channel,
                      for addresses without a port (111 needs root)   [off]
                      Give "off" to close a protocol, 0 for any free port;
                      the ports taken are printed at start.
  --bind ADDRESS      listen on this address instead of 127.0.0.1
  --address N         GPIB address of the analyzer behind adapter and
                      gateway                                           [17]

The sample and the measurement:
  --preset NAME       sample preset                          [soft-pzt-disc]
      soft-pzt-disc     10 mm x 1 mm soft PZT disc, C0 1.3 nF, tan d 0.015:
                        planar mode 200 kHz (keff 0.52, Qm 80), overtone
                        520 kHz, thickness mode 2 MHz (keff 0.45, Qm 80)
      hard-pzt-disc     10 mm x 1 mm hard PZT disc, C0 0.9 nF, tan d 0.003:
                        planar mode 215 kHz (Qm 900), thickness 2.1 MHz
      thickness-plate   20 x 20 x 0.5 mm plate, C0 10 nF: weak length mode
                        80 kHz, thickness mode 4 MHz
      single-mode-bar   bar with one length mode at 100 kHz, exactly the
                        four-element equivalent circuit
    The material set, one simulated soft PZT whose constants are known, each
    on a fixture without parasitics (for quarvex-cli constants):
      material-disc     disc D 10 mm, t 1 mm: radial mode 198.2 kHz, overtone
                        514.6 kHz
      material-bar      bar 15 x 3 x 1 mm: length mode 93.5 kHz
      material-rod      rod l 15 mm, d 6 mm: length mode 91.6 kHz
      material-plate    plate 10 x 10 x 1 mm: thickness mode 1.947 MHz
  --max-points N      the most points "POIN" sets, for a sweep longer than
                      the 4294A's                                       [801]
  --sweep-time MS     duration of one sweep or compensation measurement;
                      "*OPC?" answers when it is over                   [800]
  --noise R           relative noise of |Z| (and of the phase in rad);
                      point averaging divides it by sqrt(factor)          [0]
  --seed N            seed of the noise                                   [1]

Faults, for trying out how a client copes:
  --fault-opc-delay MS  "*OPC?" answers MS later than the sweep ends
  --fault-opc-missing   "*OPC?" never answers
  --fault-trace-delay MS  a trace read answers MS later than the sweep ends
  --fault-short-trace N  a trace read sends only N pairs
  --fault-garble K      the K-th number (counted from 0) of every trace
                        is garbled, e.g. +1.#345E+03
  --fault-drop TEXT     the connection is closed when a message containing
                        TEXT arrives (e.g. --fault-drop OUTPDTRC?)
  --fault-silent-after N  after N answers the analyzer answers nothing more,
                        as if it hung in the middle of a measurement

  --help              this text
  --version           the version

Quarvex reaches it with these interface names (GPIB address 17):
  127.0.0.1:5025         raw socket
  adapter[127.0.0.1]     "++" adapter on its default port 1234
  lan[127.0.0.1:5030]:gpib0   VXI-11 core channel
)";

// Reads a whole decimal number from 0 to 10,000,000 and leaves value untouched on failure. "80x"
// fails because strtol stops at the x. Narrower limits are up to the caller, which tests the value
// after this has stored it.
bool Int(const char* text, int& value, bool offAllowed = false) {
    if (offAllowed && std::strcmp(text, "off") == 0) {
        // No number can yield -1, since negative input is refused below, so it marks a closed
        // protocol without ambiguity. It also passes the callers' test against 65535.
        value = -1;
        return true;
    }
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Empty text needs its own test: strtol then leaves end at the terminator, which looks like a
    // complete number. The upper limit also catches the clamped result of an overflow and keeps
    // the cast to int in range.
    if (!*text || *end || v < 0 || v > 10'000'000) return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    sim::ServerOptions options;
    // Set before the arguments are read, so that --sweep-time can replace it.
    options.Analyzer.SweepTimeMs = 800;
    // Arguments take effect from left to right, so a repeated option keeps its last value, and
    // --help or --version ends the program only if nothing before it was refused.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Hands the following argument to parse and ends the program with status 2 if there is
        // none or parse returns false. A parser may therefore write into options before it has
        // finished checking: a refused value never reaches the server.
        auto need = [&](auto parse) {
            if (!next || !parse(next)) {
                std::cerr << "quarvex-sim: " << a << " needs a valid value (see --help)\n";
                std::exit(2);
            }
            // Skips the value just used. For "--port 5025" at i = 1 this gives 2, and the loop's
            // own step goes on to 3.
            ++i;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << "quarvex-sim " << QUARVEX_VERSION << "\n";
            return 0;
        } else if (a == "--port") {
            // Int stores the number first and the limit is tested after it: 70000 passes Int,
            // lands in RawPort and is then refused here. "off" arrives as -1 and passes.
            need([&](const char* t) { return Int(t, options.RawPort, true) && options.RawPort <= 65535; });
        } else if (a == "--adapter-port") {
            need([&](const char* t) {
                return Int(t, options.AdapterPort, true) && options.AdapterPort <= 65535;
            });
        } else if (a == "--vxi11-port") {
            need(
                [&](const char* t) { return Int(t, options.Vxi11Port, true) && options.Vxi11Port <= 65535; });
        } else if (a == "--portmapper-port") {
            need([&](const char* t) {
                return Int(t, options.PortmapperPort, true) && options.PortmapperPort <= 65535;
            });
        } else if (a == "--bind") {
            // The comma expression stores the text and yields true, so the address is not checked
            // at this point.
            need([&](const char* t) { return (options.BindAddress = t), true; });
        } else if (a == "--address") {
            // 30 is the highest primary address on a GPIB bus. "off" is refused here, because
            // offAllowed keeps its default of false.
            need([&](const char* t) { return Int(t, options.GpibAddress) && options.GpibAddress <= 30; });
        } else if (a == "--preset") {
            // Sample and fixture are set together, since the material set needs a fixture without
            // parasitics. Preset throws for an unknown name; turning that into false gives the
            // usual message about a bad value instead of an uncaught exception.
            need([&](const char* t) {
                try {
                    options.Analyzer.SampleModel = sim::Preset(t);
                    options.Analyzer.FixtureModel = sim::PresetFixture(t);
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            });
        } else if (a == "--max-points") {
            // Int alone would let 0 and 1 through; a sweep needs at least its two end points.
            need([&](const char* t) {
                return Int(t, options.Analyzer.MaxPoints) && options.Analyzer.MaxPoints >= 2;
            });
        } else if (a == "--sweep-time") {
            need([&](const char* t) { return Int(t, options.Analyzer.SweepTimeMs); });
        } else if (a == "--noise") {
            need([&](const char* t) {
                const char* end = t + std::strlen(t);
                // from_chars ignores the locale, so the decimal separator is a point everywhere.
                // It may stop early, as in "0.01x", hence the comparison with end. The range
                // includes 0 and excludes 1, and a NaN fails the comparison with 0.
                const auto [stop, ec] = std::from_chars(t, end, options.Analyzer.Noise);
                return ec == std::errc{} && stop == end && options.Analyzer.Noise >= 0 &&
                       options.Analyzer.Noise < 1;
            });
        } else if (a == "--seed") {
            // Int writes to an int, so the seed goes through a local variable. It is never
            // negative there, and the conversion to unsigned keeps its value.
            need([&](const char* t) {
                int seed = 0;
                const bool ok = Int(t, seed);
                options.Analyzer.Seed = static_cast<std::uint32_t>(seed);
                return ok;
            });
        } else if (a == "--fault-opc-delay") {
            need([&](const char* t) { return Int(t, options.Analyzer.Fault.OpcDelayMs); });
        } else if (a == "--fault-trace-delay") {
            need([&](const char* t) { return Int(t, options.Analyzer.Fault.TraceDelayMs); });
        } else if (a == "--fault-opc-missing") {
            // A plain switch: need is not called, so the next argument is read as an option of its
            // own.
            options.Analyzer.Fault.OpcMissing = true;
        } else if (a == "--fault-short-trace") {
            need([&](const char* t) { return Int(t, options.Analyzer.Fault.ShortTrace); });
        } else if (a == "--fault-garble") {
            need([&](const char* t) { return Int(t, options.Analyzer.Fault.GarbleIndex); });
        } else if (a == "--fault-silent-after") {
            need([&](const char* t) { return Int(t, options.Analyzer.Fault.SilentAfter); });
        } else if (a == "--fault-drop") {
            // The text is stored first and then tested, so an empty argument ends in the error
            // message of need.
            need([&](const char* t) { return (options.DropOn = t), !options.DropOn.empty(); });
        } else {
            // Status 2 stands for a bad command line, 1 for a failure to listen, and 0 for help,
            // version and a normal end.
            std::cerr << "quarvex-sim: unknown option " << a << " (see --help)\n";
            return 2;
        }
    }

    sim::SimServer server(options);
    std::string error;
    // Must come before the port lines below, which report what the server really listens on, and
    // before Run. On failure the reason is taken from error.
    if (!server.Listen(error)) {
        std::cerr << "quarvex-sim: " << error << "\n";
        return 1;
    }
    std::cout << "quarvex-sim: sample " << options.Analyzer.SampleModel.Name << ", GPIB address "
              << options.GpibAddress << ", sweep time " << options.Analyzer.SweepTimeMs << " ms\n";
    const std::string& host = options.BindAddress;
    // The ports are asked from the server and not from options: with "--port 0" the option still
    // holds 0, while the user needs the port that was taken. A negative number means the protocol
    // is closed and gets no line.
    if (server.RawPort() >= 0) std::cout << "raw socket " << host << ":" << server.RawPort() << "\n";
    if (server.AdapterPort() >= 0) std::cout << "++ adapter " << host << ":" << server.AdapterPort() << "\n";
    if (server.Vxi11Port() >= 0)
        std::cout << "VXI-11 core channel " << host << ":" << server.Vxi11Port() << "\n";
    if (server.PortmapperPort() >= 0)
        std::cout << "portmapper " << host << ":" << server.PortmapperPort() << "\n";
    // Output to a pipe is usually buffered in blocks, so without this a script that starts the
    // simulator could wait for the port lines for as long as Run lasts.
    std::cout.flush();
    // Set before the handlers are installed, so that the first signal they receive already finds
    // the server. Until then SIGINT and SIGTERM keep the action they had at program start.
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    server.Run();
    // Cleared while the server still exists; it is destroyed when main returns, and a late signal
    // must not reach it through this pointer.
    running = nullptr;
    return 0;
}
