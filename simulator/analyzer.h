#pragma once
// Command interpreter of the simulated impedance analyzer: it understands the
// 4294A command lines the program sends (and a few common ones more), keeps the
// analyzer's settings, sweeps the sample model and answers in the analyzer's
// formats.

#include "simulator/samplemodel.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;

// Faults that the interpreter can inject into its answers.
struct Faults {
    int OpcDelayMs = 0;      // "*OPC?" answers this much later than the sweep ends
    bool OpcMissing = false; // "*OPC?" never answers
    int TraceDelayMs = 0;    // a trace read answers this much later than the sweep ends
    int ShortTrace = -1;     // a trace read gives this many pairs instead of all (-1: off)
    int GarbleIndex = -1;    // the number at this position (0-based) of every trace is garbled (-1: off)
    int SilentAfter = -1;    // after this many answers no more come, as from a hung analyzer (-1: off)
};

struct AnalyzerConfig {
    Sample SampleModel = DefaultSample();
    Fixture FixtureModel = DefaultFixture();
    int SweepTimeMs = 0;    // duration of one sweep (and of a compensation measurement)
    double Noise = 0;       // relative standard deviation of |Z|; phase noise in rad alike
    std::uint32_t Seed = 1; // fixed seed of the noise
    int MaxPoints = 801;    // "POIN" takes 2 to this many points (the 4294A's 801)
    Faults Fault;
};

// One answer of the analyzer: the text with its line end, and when it is there.
struct Reply {
    std::string Text;
    Clock::time_point ReadyAt{};
    bool Never = false; // held back for good (injected fault)
};

// Measured parameters (MEAS ...), the first of each pair on trace A.
enum class Param {
    IMPH,
    IRIM,
    LSR,
    LSQ,
    CSR,
    CSQ,
    CSD,
    AMPH,
    ARIM,
    LPG,
    LPQ,
    CPG,
    CPQ,
    CPD,
    IMLS,
    IMCS,
    IMLP,
    IMCP,
    LPR,
    CPR
};

struct AnalyzerState {
    double StartHz = 40;
    double StopHz = 110e6;
    int Points = 401;
    Param Measure = Param::IMPH;
    bool Continuous = true;
    int ActiveTrace = 0; // 0 = A, 1 = B
    std::string Format[2] = {"LOGY", "LINY"};
    int AveragingFactor = 16;
    bool Averaging = false;
    std::string PowerMode = "VOLT";
    double OscVolts = 0.5;
    std::string BiasMode = "VOLT";
    double BiasVolts = 0;
    bool BiasOn = false;
    bool OpenMeasured = false;
    bool ShortMeasured = false;
    bool OpenOn = false;
    bool ShortOn = false;
};

// Number text as the analyzer writes it: sign, one digit, point, four to
// twelve decimals (as many as the value needs), "E", signed exponent:
// +4.0000E+01, +1.1000E+08, -8.9512345E+01.
std::string FormatAnalyzerReal(double value);

// The pair of trace values (A, B) of a parameter for one impedance.
std::pair<double, double> ParameterValues(Param p, Complex z, double f);

class AnalyzerInterpreter {
  public:
    explicit AnalyzerInterpreter(AnalyzerConfig config = {});

    // Executes one program message (commands separated by ";", no line end).
    // Returns the answer when the message held queries: the answers joined
    // by ";" and ended with a line feed.
    std::optional<Reply> Execute(std::string_view message);

    const AnalyzerState& State() const { return state_; }
    const AnalyzerConfig& Config() const { return config_; }
    // New faults; the answers of SilentAfter count from here.
    void SetFaults(const Faults& faults) {
        config_.Fault = faults;
        answers_ = 0;
    }
    // The commands that were not understood, most recent last (at most 20).
    const std::deque<std::string>& Errors() const { return errors_; }

    // Frequencies of the current sweep.
    std::vector<double> SweepFrequencies() const;
    // The impedance the analyzer reports at f with its current compensation,
    // without noise.
    Complex MeasuredImpedance(double f) const;

  private:
    struct Answer {
        std::string Text;
        Clock::time_point ReadyAt{};
        bool Never = false;
    };
    std::optional<Answer> Run(const std::string& header, const std::string& arg);
    void Preset();
    void Sweep();
    std::string TraceText(int trace);
    void Error(const std::string& text);
    bool SetRange(double start, double stop);

    AnalyzerConfig config_;
    AnalyzerState state_;
    std::vector<double> sweptHz_; // frequencies of the last sweep
    std::vector<Complex> sweptZ_; // impedances of the last sweep, noise included
    Clock::time_point busyUntil_{};
    std::mt19937 rng_;
    std::deque<std::string> errors_;
    int answers_ = 0; // answers given, for the SilentAfter fault
};

} // namespace sim
