/*
 * Plays the analyzer's side of the command dialogue. Execute cuts a message into commands and Run
 * carries out each one against state_, giving an answer for queries. Sweep stores impedances, and
 * a trace read turns them into text for the parameter selected at that moment. Nothing here waits:
 * a sweep is computed at once and busyUntil_ notes when it would be over, from which the answers
 * to *OPC? and trace reads get their ReadyAt.
 */
#include "simulator/analyzer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kMinHz = 40;
constexpr double kMaxHz = 110e6;
constexpr std::size_t kMaxErrors = 20;

struct ParamName {
    const char* Name;
    Param Value;
};
// The count must match the entries: a spare slot would have a null Name, which the search for MEAS
// compares as a string.
constexpr std::array<ParamName, 20> kParams{{
    {"IMPH", Param::IMPH}, {"IRIM", Param::IRIM}, {"LSR", Param::LSR},   {"LSQ", Param::LSQ},
    {"CSR", Param::CSR},   {"CSQ", Param::CSQ},   {"CSD", Param::CSD},   {"AMPH", Param::AMPH},
    {"ARIM", Param::ARIM}, {"LPG", Param::LPG},   {"LPQ", Param::LPQ},   {"CPG", Param::CPG},
    {"CPQ", Param::CPQ},   {"CPD", Param::CPD},   {"IMLS", Param::IMLS}, {"IMCS", Param::IMCS},
    {"IMLP", Param::IMLP}, {"IMCP", Param::IMCP}, {"LPR", Param::LPR},   {"CPR", Param::CPR},
}};

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A number argument; the whole text must be the number.
std::optional<double> Number(std::string_view s) {
    s = Trim(s);
    // from_chars does not accept a plus sign, so "+40" goes in as "40".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text left over after the number, as in "40 HZ", makes it invalid. from_chars also reads
    // "inf" and "nan", which must not get into the settings.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ON/OFF/1/0; a missing argument counts as ON.
std::optional<bool> Switch(std::string_view s) {
    const std::string u = Upper(Trim(s));
    if (u.empty() || u == "ON" || u == "1") return true;
    if (u == "OFF" || u == "0") return false;
    return std::nullopt;
}

double Clamp(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

} // namespace

std::string FormatAnalyzerReal(double value) {
    if (!std::isfinite(value))
        value = value > 0 ? 9.9e37 : (value < 0 ? -9.9e37 : 0); // the analyzer's overflow value
    // twelve decimals, then the zeros at the end of the mantissa dropped down
    // to four: the shortest of these texts that gives the value back
    char buf[40];
    // For 40 this gives 4.000000000000e+01; with the sign added and eight zeros dropped it becomes
    // +4.0000E+01.
    char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 12).ptr;
    std::string text(buf, end);
    if (text[0] != '-') text.insert(text.begin(), '+');
    const std::size_t e = text.find('e');
    text[e] = 'E';
    std::size_t keep = e;
    while (keep > 7 && text[keep - 1] == '0') // "+d." and four decimals stay
        --keep;
    text.erase(keep, e - keep);
    return text;
}

// Takes series values from z and parallel ones from y = 1/z. For z = 3 - 4i ohm, |z| is 5, the
// phase -53.13 degrees and y 0.12 + 0.16i; ds and dp are both 0.75. A negative x yields a positive
// cs. A zero part can make a quotient infinite, which FormatAnalyzerReal then writes as
// +9.9000E+37.
std::pair<double, double> ParameterValues(Param p, Complex z, double f) {
    const double w = 2 * std::numbers::pi * f;
    const Complex y = 1.0 / z;
    const double r = z.real(), x = z.imag(), g = y.real(), b = y.imag();
    const double mag = std::abs(z), theta = std::arg(z) * 180 / std::numbers::pi;
    const double ls = x / w, cs = -1 / (w * x), lp = -1 / (w * b), cp = b / w;
    const double qs = std::abs(x / r), ds = std::abs(r / x), qp = std::abs(b / g), dp = std::abs(g / b);
    switch (p) {
    case Param::IMPH:
        return {mag, theta};
    case Param::IRIM:
        return {r, x};
    case Param::LSR:
        return {ls, r};
    case Param::LSQ:
        return {ls, qs};
    case Param::CSR:
        return {cs, r};
    case Param::CSQ:
        return {cs, qs};
    case Param::CSD:
        return {cs, ds};
    case Param::AMPH:
        return {std::abs(y), -theta};
    case Param::ARIM:
        return {g, b};
    case Param::LPG:
        return {lp, g};
    case Param::LPQ:
        return {lp, qp};
    case Param::CPG:
        return {cp, g};
    case Param::CPQ:
        return {cp, qp};
    case Param::CPD:
        return {cp, dp};
    case Param::IMLS:
        return {mag, ls};
    case Param::IMCS:
        return {mag, cs};
    case Param::IMLP:
        return {mag, lp};
    case Param::IMCP:
        return {mag, cp};
    case Param::LPR:
        return {lp, 1 / g};
    case Param::CPR:
        return {cp, 1 / g};
    }
    return {mag, theta};
}

// rng_ is seeded from the member, because the argument has been moved from by then; config_ is
// declared before rng_ and so is ready.
AnalyzerInterpreter::AnalyzerInterpreter(AnalyzerConfig config)
    : config_(std::move(config)), rng_(config_.Seed) {
    Preset();
}

void AnalyzerInterpreter::Preset() {
    // Preset keeps the compensation data of the fixture but switches it off.
    AnalyzerState fresh;
    fresh.OpenMeasured = state_.OpenMeasured;
    fresh.ShortMeasured = state_.ShortMeasured;
    state_ = fresh;
    // With the old sweep gone, PRES followed by HOLD and a trace read makes a new sweep instead of
    // returning old data.
    sweptHz_.clear();
    sweptZ_.clear();
    busyUntil_ = Clock::now();
}

// Spaces the points evenly with both ends included: 100 to 500 Hz in 5 points gives 100, 200, 300,
// 400, 500. POIN keeps Points at 2 or more, so the divisor stays above zero.
std::vector<double> AnalyzerInterpreter::SweepFrequencies() const {
    std::vector<double> f(state_.Points);
    for (int i = 0; i < state_.Points; ++i)
        f[i] = state_.StartHz + (state_.StopHz - state_.StartHz) * i / (state_.Points - 1);
    return f;
}

Complex AnalyzerInterpreter::MeasuredImpedance(double f) const {
    const Complex z = ThroughFixture(config_.FixtureModel, SampleImpedance(config_.SampleModel, f), f);
    // A correction counts only when it is both measured and switched on, so COMSTA without an
    // earlier COMA changes nothing.
    return Compensate(config_.FixtureModel, z, f, state_.OpenOn && state_.OpenMeasured,
                      state_.ShortOn && state_.ShortMeasured);
}

void AnalyzerInterpreter::Sweep() {
    sweptHz_ = SweepFrequencies();
    sweptZ_.resize(sweptHz_.size());
    // Lower test signals are noisier; point averaging divides the noise by
    // the square root of the factor.
    double sigma = config_.Noise * 0.5 / std::max(state_.OscVolts, 0.005);
    if (state_.Averaging) sigma /= std::sqrt(static_cast<double>(state_.AveragingFactor));
    std::normal_distribution<double> normal(0.0, 1.0);
    for (std::size_t i = 0; i < sweptHz_.size(); ++i) {
        Complex z = MeasuredImpedance(sweptHz_[i]);
        if (sigma > 0)
            z = std::polar(std::abs(z) * (1 + sigma * normal(rng_)), std::arg(z) + sigma * normal(rng_));
        sweptZ_[i] = z;
    }
    busyUntil_ = Clock::now() + std::chrono::milliseconds(config_.SweepTimeMs);
}

std::string AnalyzerInterpreter::TraceText(int trace) {
    // In continuous mode each read sweeps anew, so traces A and B read one after the other carry
    // separate noise. After SING or HOLD both come from the one stored sweep.
    if (state_.Continuous || sweptZ_.empty()) Sweep();
    std::size_t pairs = sweptZ_.size();
    if (config_.Fault.ShortTrace >= 0) pairs = std::min<std::size_t>(pairs, config_.Fault.ShortTrace);
    std::string text;
    text.reserve(pairs * 32);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto [a, b] = ParameterValues(state_.Measure, sweptZ_[i], sweptHz_[i]);
        for (int k = 0; k < 2; ++k) {
            // Each point takes two numbers, the second being zero: 5 becomes
            // +5.0000E+00,+0.0000E+00.
            std::string number = FormatAnalyzerReal(k == 0 ? (trace == 0 ? a : b) : 0.0);
            // GarbleIndex counts single numbers, so 5 hits the zero of the third point. Position 3
            // is the first decimal: +0.0000E+00 turns into +0.#000E+00.
            if (static_cast<int>(2 * i) + k == config_.Fault.GarbleIndex) number[3] = '#';
            if (!text.empty()) text += ',';
            text += number;
        }
    }
    return text;
}

void AnalyzerInterpreter::Error(const std::string& text) {
    errors_.push_back(text);
    if (errors_.size() > kMaxErrors) errors_.pop_front();
}

// Limits both ends to 40 Hz to 110 MHz but does not put them in order; the commands that call it
// do.
bool AnalyzerInterpreter::SetRange(double start, double stop) {
    state_.StartHz = Clamp(start, kMinHz, kMaxHz);
    state_.StopHz = Clamp(stop, kMinHz, kMaxHz);
    return true;
}

std::optional<Reply> AnalyzerInterpreter::Execute(std::string_view message) {
    std::optional<Reply> reply;
    std::size_t pos = 0;
    // A message ending in ";" leaves an empty last command, which is skipped; semi + 1 then passes
    // the size and ends the loop.
    while (pos <= message.size()) {
        std::size_t semi = message.find(';', pos);
        if (semi == std::string_view::npos) semi = message.size();
        const std::string_view command = Trim(message.substr(pos, semi - pos));
        pos = semi + 1;
        if (command.empty()) continue;
        const std::size_t blank = command.find_first_of(" \t");
        const std::string header = Upper(command.substr(0, blank));
        const std::string arg(blank == std::string_view::npos ? std::string_view{}
                                                              : Trim(command.substr(blank)));
        // Settings and rejected commands give no answer and so leave no gap in the text: after a
        // preset, "STAR?;POIN?" returns +4.0000E+01;+4.0100E+02.
        if (auto answer = Run(header, arg)) {
            if (!reply) {
                reply = Reply{};
                reply->ReadyAt = Clock::now();
            } else {
                reply->Text += ';';
            }
            reply->Text += answer->Text;
            // The reply goes out as one piece, so the slowest answer sets its time and one that
            // never comes holds back the rest.
            reply->ReadyAt = std::max(reply->ReadyAt, answer->ReadyAt);
            reply->Never = reply->Never || answer->Never;
        }
    }
    if (reply) {
        reply->Text += '\n';
        // Counts replies, not queries, and only while the fault is on: with 2, the third reply and
        // those after it never come.
        if (config_.Fault.SilentAfter >= 0 && answers_++ >= config_.Fault.SilentAfter) reply->Never = true;
    }
    return reply;
}

// Carries out one command, its header already in upper case. An empty result means either a
// setting made or an error queued; which of them shows only in the error list.
std::optional<AnalyzerInterpreter::Answer> AnalyzerInterpreter::Run(const std::string& header,
                                                                    const std::string& arg) {
    const auto now = Clock::now();
    // Ready at once, even during a sweep: only *OPC? and trace reads wait for busyUntil_.
    auto text = [&](std::string t) { return std::optional<Answer>(Answer{std::move(t), now, false}); };
    auto real = [&](double v) { return text(FormatAnalyzerReal(v)); };
    auto bad = [&]() -> std::optional<Answer> {
        Error("-224,\"Illegal parameter value; " + header + " " + arg + "\"");
        return std::nullopt;
    };
    auto number = [&](auto apply) -> std::optional<Answer> {
        if (const auto v = Number(arg)) {
            apply(*v);
            return std::nullopt;
        }
        return bad();
    };
    auto onOff = [&](bool& flag) -> std::optional<Answer> {
        if (const auto v = Switch(arg)) {
            flag = *v;
            return std::nullopt;
        }
        return bad();
    };
    const double center = 0.5 * (state_.StartHz + state_.StopHz);
    const double span = state_.StopHz - state_.StartHz;

    if (header == "PRES" || header == "*RST") {
        Preset();
    } else if (header == "*CLS") {
        errors_.clear();
    } else if (header == "*OPC?") {
        if (config_.Fault.OpcMissing) return Answer{"1", now, true};
        return Answer{"1", std::max(now, busyUntil_) + std::chrono::milliseconds(config_.Fault.OpcDelayMs),
                      false};
    } else if (header == "*OPC" || header == "*WAI" || header == "AUTO" || header == "AVERREST") {
        // nothing to do in the model
    } else if (header == "*IDN?") {
        return text("Agilent Technologies,4294A,QVSIM0001,01.11");
    } else if (header == "STAR") {
        // A start above the stop pulls the stop along: 100 to 500 Hz with STAR 800 becomes 800 to
        // 800.
        return number([&](double v) {
            SetRange(v, state_.StopHz);
            state_.StopHz = std::max(state_.StopHz, state_.StartHz);
        });
    } else if (header == "STOP") {
        return number([&](double v) {
            SetRange(state_.StartHz, v);
            state_.StartHz = std::min(state_.StartHz, state_.StopHz);
        });
    } else if (header == "CENT") {
        return number([&](double v) {
            const double c = Clamp(v, kMinHz, kMaxHz);
            // Keeps the span unless an end would pass a limit, then narrows it on both sides to
            // hold the center: 100 to 500 Hz with CENT 140 gives 40 to 240.
            const double half = std::min({span / 2, c - kMinHz, kMaxHz - c});
            SetRange(c - half, c + half);
        });
    } else if (header == "SPAN") {
        return number([&](double v) {
            // Negative spans count as zero, and the width is cut to fit around the center: 1000 at
            // center 300 gives 40 to 560.
            const double half = std::min({std::max(v, 0.0) / 2, center - kMinHz, kMaxHz - center});
            SetRange(center - half, center + half);
        });
    } else if (header == "STAR?") {
        return real(state_.StartHz);
    } else if (header == "STOP?") {
        return real(state_.StopHz);
    } else if (header == "CENT?") {
        return real(center);
    } else if (header == "SPAN?") {
        return real(span);
    } else if (header == "POIN") {
        return number([&](double v) {
            // Clamping comes before the cast, since converting a double too large for int is
            // undefined.
            state_.Points = static_cast<int>(Clamp(std::round(v), 2, std::max(2, config_.MaxPoints)));
        });
    } else if (header == "POIN?") {
        return real(state_.Points);
    } else if (header == "MEAS") {
        const std::string name = Upper(arg);
        const auto it =
            std::find_if(kParams.begin(), kParams.end(), [&](const ParamName& p) { return name == p.Name; });
        if (it == kParams.end()) return bad();
        // The stored sweep holds impedances, so a new parameter applies to it without sweeping
        // again.
        state_.Measure = it->Value;
    } else if (header == "MEAS?") {
        for (const ParamName& p : kParams)
            if (p.Value == state_.Measure) return text(p.Name);
    } else if (header == "SING") {
        state_.Continuous = false;
        Sweep();
    } else if (header == "CONT") {
        state_.Continuous = true;
    } else if (header == "HOLD") {
        state_.Continuous = false;
        busyUntil_ = std::min(busyUntil_, now); // a sweep in progress ends
    } else if (header == "TRAC") {
        const std::string t = Upper(arg);
        if (t != "A" && t != "B") return bad();
        state_.ActiveTrace = t == "A" ? 0 : 1;
    } else if (header == "TRAC?") {
        return text(state_.ActiveTrace == 0 ? "A" : "B");
    } else if (header == "FMT") {
        state_.Format[state_.ActiveTrace] = Upper(arg);
    } else if (header == "FMT?") {
        return text(state_.Format[state_.ActiveTrace]);
    } else if (header == "OUTPDTRC?") {
        // Has to run before busyUntil_ is read below, because it may sweep and move that time.
        std::string t = TraceText(state_.ActiveTrace);
        return Answer{std::move(t),
                      std::max(now, busyUntil_) + std::chrono::milliseconds(config_.Fault.TraceDelayMs),
                      false};
    } else if (header == "PAVERFACT") {
        return number(
            [&](double v) { state_.AveragingFactor = static_cast<int>(Clamp(std::round(v), 1, 256)); });
    } else if (header == "PAVERFACT?") {
        return real(state_.AveragingFactor);
    } else if (header == "PAVER") {
        return onOff(state_.Averaging);
    } else if (header == "PAVER?") {
        return text(state_.Averaging ? "1" : "0");
    } else if (header == "POWMOD") {
        state_.PowerMode = Upper(arg);
    } else if (header == "POWE") {
        return number([&](double v) { state_.OscVolts = Clamp(v, 0.005, 1); });
    } else if (header == "POWE?") {
        return real(state_.OscVolts);
    } else if (header == "DCMOD") {
        state_.BiasMode = Upper(arg);
    } else if (header == "DCV") {
        return number([&](double v) { state_.BiasVolts = Clamp(v, -40, 40); });
    } else if (header == "DCV?") {
        return real(state_.BiasVolts);
    } else if (header == "DCO") {
        return onOff(state_.BiasOn);
    } else if (header == "DCO?") {
        return text(state_.BiasOn ? "1" : "0");
    } else if (header == "COMA" || header == "COMB") {
        (header == "COMA" ? state_.OpenMeasured : state_.ShortMeasured) = true;
        // Takes as long as a sweep, so *OPC? answers after it. The correction itself needs COMSTA
        // or COMSTB as well.
        busyUntil_ = now + std::chrono::milliseconds(config_.SweepTimeMs);
    } else if (header == "COMSTA") {
        return onOff(state_.OpenOn);
    } else if (header == "COMSTB") {
        return onOff(state_.ShortOn);
    } else if (header == "COMSTA?") {
        return text(state_.OpenOn ? "1" : "0");
    } else if (header == "COMSTB?") {
        return text(state_.ShortOn ? "1" : "0");
    } else if (header == "OUTPERRO?") {
        if (errors_.empty()) return text("+0,\"No error\"");
        // Oldest first, and reading removes it, so repeated queries empty the list down to "No
        // error".
        std::string e = errors_.front();
        errors_.pop_front();
        return text(e);
    } else {
        Error("-113,\"Undefined header; " + header + "\"");
    }
    return std::nullopt;
}

} // namespace sim
