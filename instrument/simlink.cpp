/*
 * Runs simulated analyzers inside the process and lets a session talk to them through the same
 * link interface as a real transport. A registry maps each interface name to one shared analyzer,
 * created at first use or put there by ConfigureSimulator. A link collects written bytes into
 * lines, has the interpreter execute each one and queues the replies, which Read hands out in
 * order once their ready time has come. Input and replies belong to the link, while the instrument
 * state is shared by the links opened on the same analyzer.
 */
#include "instrument/simlink.h"

#include "instrument/links.h"
#include "instrument/sicl.h"
#include "simulator/materialset.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sicl {
namespace {

constexpr std::size_t kMaxInput = 65536; // longest program message taken

// The mutex guards the interpreter, which several sessions may use from different threads. The
// address is set once at construction and is read without the lock.
struct SimulatedAnalyzer {
    explicit SimulatedAnalyzer(const SimulatorSettings& s)
        : interpreter(s.Config), gpibAddress(s.GpibAddress) {}
    std::mutex mutex;
    sim::AnalyzerInterpreter interpreter;
    int gpibAddress;
};

// Guards the map only. It is released before an analyzer's own mutex is taken, so a running
// command does not hold up opens on other names.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<SimulatedAnalyzer>> registry;

// Folds case, so "SIM0" and "sim0" reach the same analyzer. The cast to unsigned char is needed
// because tolower is undefined for negative values.
std::string Key(const std::string& name) {
    std::string k = name;
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The defaults are built while registryMutex is held, so DefaultSimulatorSettings must not take
// that lock itself.
std::shared_ptr<SimulatedAnalyzer> AnalyzerFor(const std::string& name) {
    std::lock_guard lock(registryMutex);
    auto& slot = registry[Key(name)];
    if (!slot) slot = std::make_shared<SimulatedAnalyzer>(DefaultSimulatorSettings(name));
    return slot;
}

class SimulatorLink : public Link {
  public:
    explicit SimulatorLink(std::shared_ptr<SimulatedAnalyzer> analyzer) : analyzer_(std::move(analyzer)) {}

    // A line feed or the END indicator completes a command. Writing "A\nB" without END executes A
    // and keeps B until a later write completes it.
    int Write(const std::string& data, bool end, const Deadline&) override {
        input_ += data;
        std::size_t lf;
        while ((lf = input_.find('\n')) != std::string::npos) {
            std::string line = input_.substr(0, lf);
            input_.erase(0, lf + 1);
            Execute(line);
        }
        if (end && !input_.empty()) {
            Execute(input_);
            input_.clear();
        }
        // Complete lines are gone by now, so only an unfinished command counts towards the limit.
        if (input_.size() > kMaxInput) {
            input_.clear();
            return I_ERR_IO;
        }
        return 0;
    }

    int Read(std::string& out, std::size_t max, bool& end, const Deadline& deadline) override {
        end = false;
        const auto never = sim::Clock::now() + std::chrono::hours(24 * 365);
        if (output_.empty()) {
            // With no reply queued the read waits out its whole deadline, as with a silent device.
            // Sleeping in slices lets a stop be noticed early.
            while (!deadline.Expired())
                std::this_thread::sleep_until(deadline.SliceEnd(never));
            return deadline.Stopped() ? I_ERR_ABORTED : I_ERR_TIMEOUT;
        }
        const sim::Reply& reply = output_.front();
        while (reply.ReadyAt > sim::Clock::now() && !deadline.Expired())
            std::this_thread::sleep_until(deadline.SliceEnd(reply.ReadyAt));
        if (reply.ReadyAt > sim::Clock::now()) {
            // As on the bus, a query whose read gave up is dropped: its
            // reply must not answer the next one.
            output_.pop_front();
            offset_ = 0;
            return deadline.Stopped() ? I_ERR_ABORTED : I_ERR_TIMEOUT;
        }
        // A reply longer than max is given out in parts: 10 characters read with max 4 come as 4,
        // 4 and 2, and end is set only with the last part.
        const std::size_t n = std::min(max, reply.Text.size() - offset_);
        out.append(reply.Text, offset_, n);
        offset_ += n;
        if (offset_ == reply.Text.size()) {
            output_.pop_front();
            offset_ = 0;
            end = true;
        }
        return 0;
    }

    int Clear(const Deadline&) override {
        input_.clear();
        output_.clear();
        offset_ = 0;
        return 0;
    }

  private:
    void Execute(std::string& line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Held for one command only, so commands from different sessions can interleave but never
        // overlap.
        std::lock_guard lock(analyzer_->mutex);
        auto reply = analyzer_->interpreter.Execute(line);
        if (reply && !reply->Never) // a reply held back for good never comes
            output_.push_back(std::move(*reply));
    }

    std::shared_ptr<SimulatedAnalyzer> analyzer_;
    std::string input_;
    std::deque<sim::Reply> output_;
    std::size_t offset_ = 0;
};

} // namespace

SimulatorSettings DefaultSimulatorSettings(const std::string& interfaceName) {
    SimulatorSettings s;
    const std::string k = Key(interfaceName);
    if (k == "sim1")
        s.Config.SampleModel = sim::Preset("hard-pzt-disc");
    else if (k == "sim2")
        s.Config.SampleModel = sim::Preset("thickness-plate");
    else if (k == "sim3")
        s.Config.SampleModel = sim::Preset("single-mode-bar");
    // the material set: disc, bar, rod and thickness plate of one material
    for (int i = 0; i < 4; ++i)
        if (k == "sim" + std::to_string(4 + i)) {
            const std::string preset = sim::MaterialSetNames()[i];
            s.Config.SampleModel = sim::Preset(preset);
            s.Config.FixtureModel = sim::PresetFixture(preset);
        }
    return s;
}

void ConfigureSimulator(const std::string& interfaceName, const SimulatorSettings& settings) {
    std::lock_guard lock(registryMutex);
    // Open links hold their own shared pointer, so the replaced analyzer lives on until the last
    // of them is gone.
    registry[Key(interfaceName)] = std::make_shared<SimulatedAnalyzer>(settings);
}

void SetSimulatorFaults(const std::string& interfaceName, const sim::Faults& faults) {
    const auto analyzer = AnalyzerFor(interfaceName);
    std::lock_guard lock(analyzer->mutex);
    analyzer->interpreter.SetFaults(faults);
}

void ResetSimulators() {
    std::lock_guard lock(registryMutex);
    registry.clear();
}

std::unique_ptr<Link> OpenSimulatorLink(const Address& address, int& status) {
    const auto analyzer = AnalyzerFor(address.Interface);
    // The analyzer is created even when the address does not match; the mismatch only refuses the
    // link.
    if (address.Primary != analyzer->gpibAddress) {
        status = I_ERR_NODEV;
        return nullptr;
    }
    status = 0;
    return std::make_unique<SimulatorLink>(analyzer);
}

} // namespace sicl
