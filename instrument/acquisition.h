#pragma once
// The acquisition engine: the analyzer's measuring sequences without a window
// - connect and initialise, fixture compensation, preset, settings, a new
// spectrum and more points. The window and quarvex-cli run the same ones.
//
// A sequence runs on whatever thread calls Execute and meets its user only
// through a Host: log lines, the progress text, the compensation's questions.
// It touches no session, chart or widget; what it measured comes back as its
// result, for the caller to show. A stop request ends it at its next step and
// ends a wait for the analyzer within about 20 ms; the analyzer is then left
// holding and the link in step (a reply that comes after the stop is dropped).
// A time-out ends it the same way: the analyzer is not waited for again.

#include "instrument/hp4294.h"
#include "measurement/measurement.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSicl;
namespace sicl {
class TimeoutEndsScope;
}

namespace acquisition {

// What a sequence needs from whoever runs it; called on the sequence's thread.
class Host {
  public:
    virtual ~Host() = default;
    // One line of the instrument log.
    virtual void Log(const std::string& line) = 0;
    // The progress text; empty when none is to be shown.
    virtual void Progress(const std::string& text) = 0;
    // A box with the text and one OK button; true when it was closed with OK.
    virtual bool Confirm(const std::string& text) = 0;
};

// One run of a sequence: its host, its stop request and the analyzer it talks to.
class Run {
  public:
    Run(Host& host, const std::atomic<bool>& stop, const hp4294::Device& device = {})
        : Out(host), Device(device), stop_(stop) {}
    Host& Out;
    hp4294::Device Device; // set by the connect sequence once the analyzer is open
    int Points = 401;      // the points of one sweep, as the analyzer is set
    bool StopRequested() const { return stop_.load(); }
    // Ends the sequence when a stop was requested or a call to the analyzer
    // timed out.
    void CheckStop() const;
    // Waits ms milliseconds, or until a stop is requested (which ends the sequence).
    void Wait(int ms) const;
    // The status of the time-out that ended the last Execute early; 0 when
    // it completed or was stopped.
    int Error() const { return error_; }

  private:
    friend bool Execute(Run& run, const std::function<void(Run&)>& sequence);
    const std::atomic<bool>& stop_;
    const sicl::TimeoutEndsScope* timeouts_ = nullptr;
    int error_ = 0;
};

// Runs the sequence on this thread with the analyzer calls stoppable by
// `stop`. When it was stopped, the analyzer is told to hold its sweep, the
// log gets "Measurement stopped." and the result is false. When a call to the
// analyzer timed out, the sequence ends there as after a stop, the log gets
// "Error: No answer from Agilent 4294A - " and the reason, Error() tells the
// status and the result is false. Other errors pass.
bool Execute(Run& run, const std::function<void(Run&)>& sequence);

// ---- Connect and initialise ----
struct Connection {
    std::int32_t Id = 0; // the device session, 0 when nothing answered; set as soon as it is open
    bool Found = false;  // the analyzer answered and was initialised
    double DeviceStartKHz = 0;
    double DeviceStopKHz = 0;
};
// Closes the previous device session, opens the analyzer at the address,
// gives it a second to settle, presets it and reads its frequency range.
// Logs "Error: Agilent 4294A not found!" when nothing answers.
void Connect(Run& run, TSicl& sicl, std::int32_t address, std::int32_t previousId, Connection& out);

// ---- Analyzer settings ----
struct Settings {
    std::int32_t Averaging = 1;
    double OscLevelVolts = 0.5;
    double BiasVolts = 0;
};
// Averaging, oscillator level and bias, each logged.
void ApplySettings(Run& run, const Settings& settings);
// "PRES" and its completion.
void Preset(Run& run);
// The open/short compensation with its two questions; false when the first
// was not answered with OK.
bool Compensate(Run& run);

// ---- Sweeps ----
constexpr int kSweepPoints = 401; // what the analyzer sweeps after the compensation

// One sweep from start to stop, as read from the analyzer: as many points as
// the run's Points.
struct Sweep {
    double StartKHz = 0;
    double StopKHz = 0;
    std::vector<double> Z;     // trace A, |Z| in Ohm
    std::vector<double> Theta; // trace B, theta in degrees
    int Points() const { return static_cast<int>(Z.size()); }
    double FrequencyKHz(int i) const; // where point i was measured
};

// What the analyzer shows after a measuring action: the parameter pair, the
// log formats of its traces, the span of the graph and the zoom entry shown.
struct Display {
    std::int32_t ParamIndex = 1;
    bool LogA = false;
    bool LogB = false;
    double SpanStart = 0; // kHz
    double SpanStop = 0;
    double ShownStart = 0; // the zoom entry the display returns to
    double ShownStop = 0;
};

// The progress texts the two sweep sequences start with.
constexpr const char* kNewSpectrumProgress = "Loading Overview...";
constexpr const char* kMorePointsProgress = "Reading more Points...";

// "Read New Spectrum" after its spot step: the analyzer's whole range in two
// segments split at 5 MHz, then the analyzer back to the display. Returns the
// segments that arrived whole; after one that did not, the next is not swept.
std::vector<Sweep> NewSpectrum(Run& run, double deviceStartKHz, double deviceStopKHz, const Display& display);
// "Read More Points": one sweep over the span the analyzer was last set to
// (the display's span), then the analyzer back to the display. Empty when the
// sweep did not arrive whole.
std::vector<Sweep> MorePoints(Run& run, const Display& display);

// ---- Spot measurement ----
constexpr const char* kSpotProgress = "Measuring Capacity...";
constexpr const char* kSpotLossProgress = "Measuring Loss Tangent...";

// The mean |Z| and theta at the spot frequency; both 0 when a trace did not
// arrive whole (nothing is then to be evaluated).
struct SpotReading {
    double ZOhm = 0;
    double ThetaDeg = 0;
};
// "CT / eps / tand": one sweep of zero span at the spot frequency, the mean
// of the values of trace A (|Z|) and of trace B (theta), then the analyzer
// back to the display.
SpotReading Spot(Run& run, double spotKHz, const Display& display);

// ---- One measurement of a sample ----
// Every measurement of a sample, in the window and on the command line, is
// the spot step (Spot) followed by the overview (NewSpectrum), optionally
// more points over the span shown (MorePoints); this makes the measurement of
// what they read. What the analyzer was set to comes with it.
struct Applied {
    Settings Values;          // the analyzer's own after a preset
    bool Compensated = false; // open and short compensation switched on
};
// The conditions of a measurement made while `applied` was in force.
MeasurementConditions ConditionsOf(const Applied& applied);
// The spectrum of the sweeps (sorted by frequency), the spot reading when it
// was measured, the title and the conditions.
Measurement MakeMeasurement(const std::vector<Sweep>& sweeps, const std::optional<::SpotReading>& spot,
                            const QString& title, const Applied& applied);
// The spot step's reading at its frequency; none when it was not measured.
std::optional<::SpotReading> SpotAt(double spotKHz, const SpotReading& spot);
// Adds the sweeps' points to the measurement's spectrum, which stays sorted.
void AddSweeps(Measurement& m, const std::vector<Sweep>& sweeps);

// ---- The analyzer side of the display, without waits ----
// The span a to b (a <= b) on the analyzer, traces autoscaled, sweeping on.
void ShowSpan(const hp4294::Device& device, double a, double b);
// The parameter pair selected and the span shown twice, as a change of the
// parameter list does.
void SelectParameter(const hp4294::Device& device, std::int32_t paramIndex, double spanStart,
                     double spanStop);
// Parameter, trace formats and zoom entry back on the analyzer, sweeping on.
void RestoreDisplay(const hp4294::Device& device, const Display& display);

} // namespace acquisition
