#include "instrument/acquisition.h"

#include "base/misc.h"
#include "instrument/measuring.h"
#include "instrument/sicl.h"
#include "instrument/siclobject.h"
#include "instrument/timeout.h"
#include "measurement/parameters.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace acquisition {

namespace {

// Thrown by a sequence at a step after a stop request; Execute catches it.
struct Stopped {};

constexpr int kSettleAfterOpenMs = 1000;
// How long "HOLD" may take after a stop or a time-out: a stopped sequence
// ends within a second also where the analyzer no longer answers.
constexpr long kHoldAfterEndMs = 300;

// One sweep read into `out`; false, with the error logged, when a trace did
// not arrive whole (the values missing from it would read as 0 Ohm and 0
// degrees, which were never measured).
bool SweepOnce(Run& run, const char* command, double startKHz, double stopKHz, Sweep& out) {
    out.StartKHz = startKHz;
    out.StopKHz = stopKHz;
    out.Z.assign(static_cast<std::size_t>(std::max(run.Points, 1)), 0.0);
    out.Theta.assign(out.Z.size(), 0.0);
    SendCommand(run.Device, command);
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    bool complete = ReadTrace(run.Device, "B", out.Theta, out.Points());
    run.CheckStop();
    if (complete) {
        complete = ReadTrace(run.Device, "A", out.Z, out.Points());
        run.CheckStop();
    }
    if (!complete) run.Out.Log("Error: Incomplete trace from Agilent 4294A - no points added!");
    return complete;
}

// What "Read New Spectrum" and "Read More Points" leave on the analyzer: the
// graph's parameter and span, then the display of the current zoom entry.
void ShowNewTraces(const hp4294::Device& device, const Display& display) {
    SelectParameter(device, display.ParamIndex, display.SpanStart, display.SpanStop);
    RestoreDisplay(device, display);
}

} // namespace

void Run::CheckStop() const {
    if (StopRequested() || (timeouts_ && timeouts_->Status() != 0)) throw Stopped{};
}

void Run::Wait(int ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        CheckStop();
        std::this_thread::sleep_until(
            std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(sicl::kStopPollMs)));
    }
    CheckStop();
}

bool Execute(Run& run, const std::function<void(Run&)>& sequence) {
    run.error_ = 0;
    bool stopped = false;
    {
        const sicl::TimeoutEndsScope timeouts;
        struct Watch {
            Run& run;
            ~Watch() { run.timeouts_ = nullptr; }
        } watch{run};
        run.timeouts_ = &timeouts;
        try {
            const sicl::StopFlagScope stoppable(&run.stop_);
            sequence(run);
        } catch (const Stopped&) {
            stopped = true;
        }
        // a time-out in the last step, after which no step looked
        run.error_ = timeouts.Status();
    }
    if (!stopped && run.error_ == 0) return true;
    {
        // The sweep that may still run ends here; a reply still owed from the
        // ended exchange is dropped by the session layer when it comes.
        const sicl::TimeoutCapScope brief(kHoldAfterEndMs);
        SendCommand(run.Device, "HOLD");
    }
    run.Out.Log(run.error_
                    ? std::string("Error: No answer from Agilent 4294A - ") + igeterrstr(run.error_) + "!"
                    : std::string("Measurement stopped."));
    return false;
}

void Connect(Run& run, TSicl& sicl, std::int32_t address, std::int32_t previousId, Connection& out) {
    run.Device = hp4294::Device{&sicl, 0};
    // a new connection replaces the previous one instead of leaving it open
    if (previousId != 0) sicl.CloseDevice(previousId);
    sicl.OpenDevice(address, out.Id);
    run.Device.Id = out.Id;
    run.Wait(kSettleAfterOpenMs);
    if (out.Id == 0) {
        run.Out.Log("Error: Agilent 4294A not found!");
        return;
    }
    run.Out.Log("Initializing Agilent 4294A...");
    SendCommand(run.Device, "PRES");
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    run.Out.Log("Agilent 4294A initialized - Adress: " + FormatInt(address));
    // the analyzer answers in Hz
    QueryReal(run.Device, "STAR", out.DeviceStartKHz);
    run.CheckStop();
    QueryReal(run.Device, "STOP", out.DeviceStopKHz);
    run.CheckStop();
    out.DeviceStartKHz /= 1000;
    out.DeviceStopKHz /= 1000;
    out.Found = true;
}

void ApplySettings(Run& run, const Settings& settings) {
    const std::string n = FormatInt(settings.Averaging);
    SendCommand(run.Device, "PAVERFACT " + n + ";PAVER ON;AVERREST");
    run.Out.Log("Average = " + n + " set.");
    const std::string osc = FormatFixed(1, 3, settings.OscLevelVolts);
    SendCommand(run.Device, "POWMOD VOLT;POWE " + osc);
    run.Out.Log("Voltagelevel = " + osc + " set.");
    const std::string bias = FormatFixed(1, 3, settings.BiasVolts);
    SendCommand(run.Device, "DCMOD VOLT;DCV " + bias + ";DCO");
    run.Out.Log("Biaslevel = " + bias + " set.");
}

void Preset(Run& run) {
    SendCommand(run.Device, "PRES");
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    run.Out.Log("Agilent 4294A set to Presets.");
}

bool Compensate(Run& run) {
    run.Out.Log("Calibrating Sampleholder...");
    if (!run.Out.Confirm("Calibration - Open Contacts")) {
        run.Out.Log("Warning: Calibration Aborted!");
        return false;
    }
    run.CheckStop();
    SendCommand(run.Device, "COMA");
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    run.Out.Log("OPEN Calibration Complete...");
    run.Out.Confirm("Calibration - Close Contacts"); // however it is closed, the short follows
    run.CheckStop();
    SendCommand(run.Device, "COMB");
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    run.Out.Log("SHORT Calibration Complete...");
    SendCommand(run.Device, "COMSTA ON");
    SendCommand(run.Device, "COMSTB ON");
    SendCommand(run.Device, "POIN 401");
    run.Out.Log("Calibration Complete.");
    return true;
}

double Sweep::FrequencyKHz(int i) const {
    return measuring::SweepPointKHz(StartKHz, StopKHz, i, Points());
}

std::vector<Sweep> NewSpectrum(Run& run, double deviceStartKHz, double deviceStopKHz,
                               const Display& display) {
    std::vector<Sweep> sweeps;
    run.Out.Progress(kNewSpectrumProgress);
    // Two segments split at 5 MHz; after a segment that did not arrive the
    // analyzer is not kept waiting for another.
    const double border = measuring::kSegmentBorderKHz;
    Sweep sweep;
    SetSweepRange(run.Device, deviceStartKHz, border);
    if (SweepOnce(run, "MEAS IMPH;SING", deviceStartKHz, border, sweep)) {
        sweeps.push_back(sweep);
        SetSweepRange(run.Device, border, deviceStopKHz);
        if (SweepOnce(run, "SING", border, deviceStopKHz, sweep)) sweeps.push_back(sweep);
    }
    ShowNewTraces(run.Device, display);
    return sweeps;
}

std::vector<Sweep> MorePoints(Run& run, const Display& display) {
    std::vector<Sweep> sweeps;
    run.Out.Progress(kMorePointsProgress);
    // the analyzer sweeps the span that was set last, the one shown
    Sweep sweep;
    if (SweepOnce(run, "MEAS IMPH;SING", display.SpanStart, display.SpanStop, sweep)) sweeps.push_back(sweep);
    ShowNewTraces(run.Device, display);
    return sweeps;
}

SpotReading Spot(Run& run, double spotKHz, const Display& display) {
    run.Out.Progress(kSpotProgress);
    SendCommand(run.Device, "CENT " + FormatFixed(1, 3, spotKHz * 1000) + ";SPAN 0;SING");
    WaitComplete(run.Device, hp4294::kSweepTimeoutMs);
    run.CheckStop();
    const int points = std::max(run.Points, 1);
    std::vector<double> trace(static_cast<std::size_t>(points), 0.0);
    SpotReading r;
    const bool zComplete = ReadTrace(run.Device, "a", trace, points);
    run.CheckStop();
    for (const double v : trace)
        r.ZOhm += v;
    run.Out.Progress(kSpotLossProgress);
    std::fill(trace.begin(), trace.end(), 0.0);
    const bool thetaComplete = ReadTrace(run.Device, "b", trace, points);
    run.CheckStop();
    for (const double v : trace)
        r.ThetaDeg += v;
    r.ZOhm /= points;
    r.ThetaDeg /= points;
    // a mean over values that never arrived would be a wrong capacitance
    if (!zComplete || !thetaComplete) r = SpotReading{};
    RestoreDisplay(run.Device, display);
    return r;
}

void ShowSpan(const hp4294::Device& device, double a, double b) {
    SetSweepRange(device, a, b);
    SendCommand(device, "TRAC A;AUTO;TRAC B;AUTO;CONT");
}

void SelectParameter(const hp4294::Device& device, std::int32_t paramIndex, double spanStart,
                     double spanStop) {
    if (spanStart > spanStop) std::swap(spanStart, spanStop);
    SendCommand(device, std::string(ParameterRow(paramIndex).Command));
    ShowSpan(device, spanStart, spanStop);
    ShowSpan(device, spanStart, spanStop);
}

void RestoreDisplay(const hp4294::Device& device, const Display& display) {
    SendCommand(device, std::string(ParameterRow(display.ParamIndex).Command));
    SetTraceScales(device, display.LogA, display.LogB);
    ShowSpan(device, std::min(display.ShownStart, display.ShownStop),
             std::max(display.ShownStart, display.ShownStop));
    SendCommand(device, "CONT;TRAC A;AUTO;TRAC B;AUTO");
}

MeasurementConditions ConditionsOf(const Applied& applied) {
    MeasurementConditions c;
    c.Analyzer = QStringLiteral("Agilent 4294A");
    c.Averaging = applied.Values.Averaging;
    c.OscLevelV = applied.Values.OscLevelVolts;
    c.BiasV = applied.Values.BiasVolts;
    c.Compensated = applied.Compensated;
    return c;
}

void AddSweeps(Measurement& m, const std::vector<Sweep>& sweeps) {
    for (const Sweep& sweep : sweeps)
        for (int i = 0; i < sweep.Points(); ++i)
            m.Spectrum.push_back({sweep.FrequencyKHz(i), sweep.Z[static_cast<std::size_t>(i)],
                                  sweep.Theta[static_cast<std::size_t>(i)]});
    m.Sort();
}

Measurement MakeMeasurement(const std::vector<Sweep>& sweeps, const std::optional<::SpotReading>& spot,
                            const QString& title, const Applied& applied) {
    Measurement m;
    m.Title = title;
    m.Conditions = ConditionsOf(applied);
    AddSweeps(m, sweeps);
    if (spot && spot->Measured()) m.Spot = spot;
    return m;
}

std::optional<::SpotReading> SpotAt(double spotKHz, const SpotReading& spot) {
    const ::SpotReading reading{spotKHz, spot.ZOhm, spot.ThetaDeg};
    if (!reading.Measured()) return std::nullopt;
    return reading;
}

} // namespace acquisition
