// The acquisition engine without a window, against the in-process simulated
// analyzer: what a sequence tells its host, where its points lie, and a stop
// from another thread in the middle of a sweep.
#include "instrument/acquisition.h"
#include "instrument/sicl.h"
#include "instrument/siclobject.h"
#include "instrument/simlink.h"
#include "instrument/transcript.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct RecordingHost : acquisition::Host {
    void Log(const std::string& line) override { log.push_back(line); }
    void Progress(const std::string& text) override { progress.push_back(text); }
    bool Confirm(const std::string& text) override {
        asked.push_back(text);
        return answer;
    }
    std::vector<std::string> log, progress, asked;
    bool answer = true;
};

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        sicl::ResetSimulators();
        sicl::Transcript::Global().Clear();
    }
    // Connects to "sim0" through the engine; the analyzer's range in `c`.
    void Connect(acquisition::Connection& c) {
        acquisition::Run run(host, stop);
        ASSERT_TRUE(
            acquisition::Execute(run, [&](acquisition::Run& r) { acquisition::Connect(r, sicl, 17, 0, c); }));
        device = run.Device;
    }
    TSicl sicl{"sim0", 2000};
    RecordingHost host;
    std::atomic<bool> stop{false};
    hp4294::Device device;
};

TEST_F(Engine, ConnectCompensateAndSpectrumTellTheHost) {
    acquisition::Connection c;
    Connect(c);
    EXPECT_TRUE(c.Found);
    EXPECT_EQ(c.DeviceStartKHz, 0.04);
    EXPECT_EQ(c.DeviceStopKHz, 110000);
    EXPECT_EQ(host.log, (std::vector<std::string>{"Initializing Agilent 4294A...",
                                                  "Agilent 4294A initialized - Adress: 17"}));

    host.log.clear();
    acquisition::Run run(host, stop, device);
    EXPECT_TRUE(acquisition::Execute(run, [](acquisition::Run& r) { acquisition::Compensate(r); }));
    EXPECT_EQ(host.asked,
              (std::vector<std::string>{"Calibration - Open Contacts", "Calibration - Close Contacts"}));
    EXPECT_EQ(host.log.back(), "Calibration Complete.");

    std::vector<acquisition::Sweep> sweeps;
    const acquisition::Display display{1, true, false, 0.04, 110000, 0.04, 110000};
    EXPECT_TRUE(acquisition::Execute(
        run, [&](acquisition::Run& r) { sweeps = acquisition::NewSpectrum(r, 0.04, 110000, display); }));
    EXPECT_EQ(host.progress, std::vector<std::string>{"Loading Overview..."});
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[0].FrequencyKHz(0), 0.04);
    EXPECT_EQ(sweeps[0].FrequencyKHz(400), 5000);
    EXPECT_EQ(sweeps[1].FrequencyKHz(0), 5000);
    EXPECT_EQ(sweeps[1].FrequencyKHz(400), 110000);
    for (const auto& s : sweeps) {
        ASSERT_EQ(s.Points(), acquisition::kSweepPoints);
        for (int i = 0; i < s.Points(); ++i)
            ASSERT_GT(s.Z[static_cast<std::size_t>(i)], 0) << i;
    }
}

TEST_F(Engine, NoAnalyzerAtTheAddressIsLoggedAndNothingElseHappens) {
    acquisition::Connection c;
    acquisition::Run run(host, stop);
    EXPECT_TRUE(
        acquisition::Execute(run, [&](acquisition::Run& r) { acquisition::Connect(r, sicl, 5, 0, c); }));
    EXPECT_FALSE(c.Found);
    EXPECT_EQ(c.Id, 0);
    EXPECT_EQ(host.log, std::vector<std::string>{"Error: Agilent 4294A not found!"});
}

// A stop from another thread during a 2 s sweep of the in-process analyzer:
// the wait ends at once, the analyzer holds, and the next sweep is right.
TEST_F(Engine, StopInASweepEndsTheWaitAndKeepsTheLinkInStep) {
    sicl::SimulatorSettings slow;
    slow.Config.SweepTimeMs = 2000;
    sicl::ConfigureSimulator("sim0", slow);
    acquisition::Connection c;
    Connect(c);
    const acquisition::Display display{1, true, false, 100, 200, 0.04, 110000};
    acquisition::Run run(host, stop, device);
    std::vector<acquisition::Sweep> sweeps;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto t0 = Clock::now();
    const bool completed =
        acquisition::Execute(run, [&](acquisition::Run& r) { sweeps = acquisition::MorePoints(r, display); });
    const auto took = Clock::now() - t0;
    stopper.join();
    EXPECT_FALSE(completed);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(sweeps.empty());
    EXPECT_EQ(host.log.back(), "Measurement stopped.");
    const auto written = sicl::Transcript::Global().Written();
    EXPECT_EQ(written.back(), "HOLD\r\n");

    // the reply to the stopped query answers nothing later
    stop = false;
    double start = 0;
    QueryReal(device, "STAR", start);
    EXPECT_EQ(start, 40); // Hz, not the "1" that the stopped completion query would have got
}

// An analyzer that falls silent at some step of "Read New Spectrum" (spot
// step, then the sweeps, in one run as quarvex-cli measures): the one call
// that timed out ends the whole sequence with its error; nothing is waited
// for again and only "HOLD" goes out after it.
class SilentAnalyzer : public Engine, public ::testing::WithParamInterface<int> {};

TEST_P(SilentAnalyzer, OneTimeOutEndsTheSequence) {
    acquisition::Connection c;
    Connect(c);
    sim::Faults silent;
    silent.SilentAfter = GetParam(); // answers still given
    sicl::SetSimulatorFaults("sim0", silent);
    sicl::SetTimeoutLimit(300); // the 30 s and 2 s waits end after 300 ms
    sicl::Transcript::Global().Clear();
    host.log.clear();
    const acquisition::Display display{1, true, false, 0.04, 110000, 0.04, 110000};
    acquisition::Run run(host, stop, device);
    acquisition::SpotReading spot;
    std::vector<acquisition::Sweep> sweeps;
    const bool completed = acquisition::Execute(run, [&](acquisition::Run& r) {
        spot = acquisition::Spot(r, 1, display);
        sweeps = acquisition::NewSpectrum(r, c.DeviceStartKHz, c.DeviceStopKHz, display);
    });
    sicl::SetTimeoutLimit(0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(run.Error(), I_ERR_TIMEOUT);
    EXPECT_EQ(host.log, std::vector<std::string>{"Error: No answer from Agilent 4294A - Timeout occurred!"});
    EXPECT_TRUE(sweeps.empty());
    // one time-out, and after it nothing but "HOLD"
    const auto entries = sicl::Transcript::Global().Entries();
    int timeouts = 0;
    std::vector<std::string> writtenAfter;
    for (const auto& e : entries) {
        if (e.Kind == '!' && e.Data.find("Timeout occurred") != std::string::npos) ++timeouts;
        if (e.Kind == '>' && timeouts > 0) writtenAfter.push_back(e.Data);
    }
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(writtenAfter, std::vector<std::string>{"HOLD\r\n"});

    // the next sequence waits again, and measures once the analyzer answers
    sicl::SetSimulatorFaults("sim0", sim::Faults{});
    host.log.clear();
    EXPECT_TRUE(acquisition::Execute(
        run, [&](acquisition::Run& r) { sweeps = acquisition::MorePoints(r, display); }));
    EXPECT_EQ(run.Error(), 0);
    EXPECT_EQ(sweeps.size(), 1u);
    EXPECT_TRUE(host.log.empty());
}

// silent at the spot's completion wait, at its first trace, at the first
// sweep's completion wait, at the first sweep's second trace
INSTANTIATE_TEST_SUITE_P(Steps, SilentAnalyzer, ::testing::Values(0, 1, 3, 5));

} // namespace
