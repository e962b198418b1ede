// TSicl and the analyzer command layer against the in-process simulator.
#include "instrument/gpiblink.h"
#include "instrument/hp4294.h"
#include "instrument/measuringstate.h"
#include "instrument/sicl.h"
#include "instrument/siclobject.h"
#include "instrument/simlink.h"
#include "instrument/transcript.h"
#include "tests/instrument/cannedserver.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace {

// The analyzer link with two buffers that the traces are read into.
struct LinkWithTraces : MeasuringState {
    // A trace has 401 points. The analyzer answers with 802 numbers in pairs, and the first of
    // each pair is kept here.
    std::array<double, 401> TraceA{};
    std::array<double, 401> TraceB{};
};

using sicl::Transcript;

// Gives each test an unconnected session; Connect makes the TSicl object and opens the device. The
// simulators and the transcript are process-wide and outlive a session, so SetUp resets both;
// otherwise settings, faults and logged lines of one test would show up in the next.
class InstrumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sicl::ResetSimulators();
        Transcript::Global().Clear();
    }
    void TearDown() override {
        // Printed before the close below, so the dump ends with the test's own traffic.
        if (HasFailure()) std::cout << "Instrument traffic:\n" << Transcript::Global().Text();
        // The object is null in a test that never connected, and the id is 0 after a failed open,
        // which CloseDevice accepts.
        if (session.Sicl) session.Sicl->CloseDevice(session.DeviceId);
    }
    // "Connect...": the object with the interface name and 2000 ms, then the device.
    void Connect(const std::string& name = "sim0", int address = 17) {
        // A second call replaces the object, so a test with a device still open closes it first.
        session.Sicl = std::make_shared<TSicl>(name, 2000);
        session.Sicl->OpenDevice(address, session.DeviceId);
    }
    std::vector<std::string> Written() const { return Transcript::Global().Written(); }
    // Picks the '!' entries, which hold calls such as iopen, iclear and iclose, in the order they
    // were made. Lines written and replies read are left out, so indexes into the result count
    // only these calls.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const auto& e : Transcript::Global().Entries())
            if (e.Kind == '!') events.push_back(e.Data);
        return events;
    }

    LinkWithTraces session;
};

TEST_F(InstrumentTest, ConstructorSetsTheFields) {
    const TSicl s("gpib0", 2000);
    EXPECT_EQ(s.InterfaceName, "gpib0");
    EXPECT_EQ(s.Timeout, 2000);
    EXPECT_EQ(s.Terminator, "\r\n");
    EXPECT_EQ(s.Status, 0);
}

TEST_F(InstrumentTest, OpenDeviceBuildsTheAddressText) {
    // as on a machine without linux-gpib, whether or not this one has a board
    sicl::SetGpibLibrary("libgpib-not-installed.so.0");
    Connect("gpib0", 17);
    // Put back before the checks, because a failing ASSERT leaves the test at once and later tests
    // would keep the missing library.
    sicl::SetGpibLibrary("libgpib.so.0");
    // nothing answers, and the status is that of the version query
    EXPECT_EQ(session.DeviceId, 0);
    EXPECT_EQ(session.Sicl->Status, 0);
    EXPECT_EQ(session.Sicl->LibVersion, kSiclVersion);
    EXPECT_EQ(session.Sicl->ImplVersion, kImplementationVersion);
    ASSERT_FALSE(Events().empty());
    // rfind with position 0 matches only at the start, so the reason after the colon is left open.
    EXPECT_EQ(Events()[0].rfind("iopen gpib0,17: ", 0), 0u) << Events()[0];
}

TEST_F(InstrumentTest, OpenDeviceFindsTheSimulatorOnlyAtItsAddress) {
    Connect("sim0", 5);
    EXPECT_EQ(session.DeviceId, 0);
    Connect("sim0", 17);
    EXPECT_NE(session.DeviceId, 0);
    EXPECT_EQ(session.Sicl->Status, 0);
    // Entry 0 is the failed open at address 5, so the successful one starts at entry 1.
    EXPECT_EQ(Events()[1], "iopen sim0,17");
    EXPECT_EQ(Events()[2], "iclear"); // after the time-out was set
}

TEST_F(InstrumentTest, TooLongAnAddressOpensNothing) {
    // 98 characters and ",17" make an address of 101. It is refused before iopen is called, which
    // is why no event is logged, and the id goes from -1 to 0.
    session.Sicl = std::make_shared<TSicl>(std::string(98, 's'), 2000);
    std::int32_t id = -1;
    EXPECT_EQ(session.Sicl->OpenDevice(17, id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(InstrumentTest, CommandLinesGoOutWithTheTerminator) {
    Connect();
    SendCommand(session, "meas imph;sing");
    WaitComplete(session, 30000);
    // The range is given in kHz and sent in Hz with three decimals: 5000 becomes 5000000.000. In
    // the next call 0.005 becomes 5.000, padded to six characters, hence the two spaces after STAR
    // in the expected line.
    SetSweepRange(session, 5000, 110000);
    SetSweepRange(session, 0.005, 0.04);
    SetTraceScales(session, true, false);
    // Comparing the whole list also fixes the order and shows that nothing else was sent. The
    // lower-case command went out in capitals, "*OPC?" comes from WaitComplete, and the two flags
    // chose LOGY for trace A and LINY for trace B.
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"MEAS IMPH;SING\r\n", "*OPC?\r\n", "STAR 5000000.000\r\n",
                                        "STOP 110000000.000\r\n", "STAR  5.000\r\n", "STOP 40.000\r\n",
                                        "TRAC A\r\n", "FMT LOGY\r\n", "TRAC B\r\n", "FMT LINY\r\n"}));
    EXPECT_EQ(session.Sicl->Status, 0);
}

TEST_F(InstrumentTest, QueryRealOfTheStartFrequency) {
    Connect();
    SendCommand(session, "PRES");
    double start = -1, stop = -1;
    // QueryReal hands the number back twice, as its result and through the reference; both are
    // checked.
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
    QueryReal(session, "STOP", stop);
    EXPECT_EQ(start, 40);
    EXPECT_EQ(stop, 110e6);
    std::string reply;
    session.Sicl->WriteText(session.DeviceId, "STAR?");
    // The same answer read as text keeps its line feed; QueryReal turns "+4.0000E+01" into 40.
    EXPECT_EQ(session.Sicl->ReadText(session.DeviceId, reply), "+4.0000E+01\n");
    EXPECT_EQ(session.Sicl->ErrorText(), "no error");
}

TEST_F(InstrumentTest, ReadTraceSelectsTheTraceAndKeepsTheValues) {
    Connect();
    SendCommand(session, "PRES");
    SetSweepRange(session, 150, 280);
    SendCommand(session, "MEAS IMPH;SING");
    WaitComplete(session, 30000);
    session.TraceA.fill(-1);
    session.TraceB.fill(-1);
    EXPECT_TRUE(ReadTrace(session, "B", session.TraceB));
    EXPECT_TRUE(ReadTrace(session, "a", session.TraceA));
    // This copy is taken before the read of "x" below, so w.size() is later the index of the first
    // line which that read wrote.
    const auto w = Written();
    EXPECT_EQ(std::vector<std::string>(w.end() - 4, w.end()),
              (std::vector<std::string>{"TRAC B\r\n", "OUTPDTRC?\r\n", "TRAC A\r\n", "OUTPDTRC?\r\n"}));
    for (std::size_t i = 0; i < 401; ++i) {
        ASSERT_GT(session.TraceA[i], 0) << i;                                  // |Z| in Ohm
        ASSERT_TRUE(session.TraceB[i] >= -90 && session.TraceB[i] <= 90) << i; // theta in degrees
    }
    ReadTrace(session, "x", session.TraceB);
    // The name "x" selects trace B, while the lower-case "a" above selected trace A.
    EXPECT_EQ(Written()[w.size()], "TRAC B\r\n");
}

TEST_F(InstrumentTest, ReadRealsKeepsTheFirstOfEachPair) {
    // a device answering 1,2,3,...,802: the values are the odd numbers
    std::string reply;
    // Commas separate the numbers and a line feed ends the reply. The pairs are (1,2), (3,4) and
    // so on, so value i must be 2 * i + 1, up to 801 at index 400.
    for (int i = 1; i <= 802; ++i)
        reply += std::to_string(i) + (i < 802 ? "," : "\n");
    CannedServer device(reply);
    TSicl s(device.Address(), 2000);
    std::int32_t id = 0;
    s.OpenDevice(17, id);
    ASSERT_NE(id, 0);
    // 401 values need twice as many numbers, because the second of each pair has to be read to get
    // past it.
    EXPECT_EQ(s.ListFormat(401), "%,802lf");
    std::vector<double> values(401, -1);
    s.WriteText(id, "OUTPDTRC?");
    EXPECT_EQ(s.ReadReals(id, 401, values), 0);
    for (int i = 0; i < 401; ++i)
        ASSERT_EQ(values[i], 2 * i + 1) << i;
    // more values than a trace holds are not read
    std::vector<double> many(500, -1);
    s.WriteText(id, "OUTPDTRC?");
    // The count of 500 is cut to 401: index 400 holds 801, and index 401 keeps its -1 because
    // nothing beyond the trace is written.
    s.ReadReals(id, 500, many);
    EXPECT_EQ(many[400], 801);
    EXPECT_EQ(many[401], -1);
    s.CloseDevice(id);
}

TEST_F(InstrumentTest, ValuesThatDidNotArriveAreZero) {
    sicl::SimulatorSettings cfg;
    // Ten pairs arrive, filling indexes 0 to 9; ReadTrace sets the rest, 10 to 400, to zero. The
    // buffer is filled with -1 beforehand so that a zero there can only come from ReadTrace.
    cfg.Config.Fault.ShortTrace = 10;
    sicl::ConfigureSimulator("sim0", cfg);
    Connect();
    session.TraceA.fill(-1);
    EXPECT_FALSE(ReadTrace(session, "A", session.TraceA)); // the caller learns that the trace is short
    EXPECT_EQ(session.Sicl->Status, 0);                    // the object's status stays that of the write
    EXPECT_GT(session.TraceA[9], 0);
    EXPECT_EQ(session.TraceA[10], 0);
    EXPECT_EQ(session.TraceA[400], 0);
    // the next exchange is not disturbed
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
}

TEST_F(InstrumentTest, WaitCompleteWaitsForTheSweepAndRestoresTheTimeout) {
    sicl::SimulatorSettings cfg;
    cfg.Config.SweepTimeMs = 300;
    sicl::ConfigureSimulator("sim0", cfg);
    Connect();
    SendCommand(session, "SING");
    const auto t0 = std::chrono::steady_clock::now();
    WaitComplete(session, 30000);
    // The sweep takes 300 ms; the bound is a little lower because part of it may have passed
    // before t0 is taken.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
    EXPECT_EQ(session.Sicl->Status, 0);
}

// A completion that comes after its wait gave up does not answer the next
// query of the in-process analyzer either.
TEST_F(InstrumentTest, LateCompletionIsNotTakenForTheNextReply) {
    sicl::SimulatorSettings cfg;
    cfg.Config.Fault.OpcDelayMs = 200;
    sicl::ConfigureSimulator("sim0", cfg);
    Connect();
    session.Sicl->SetTimeout(session.DeviceId, 100);
    session.Sicl->WriteText(session.DeviceId, "*OPC?");
    std::string reply;
    session.Sicl->ReadText(session.DeviceId, reply);
    EXPECT_EQ(session.Sicl->Status, I_ERR_TIMEOUT);
    // The completion is due 200 ms after the write. The read gave up after 100 ms, so with this
    // pause the late "1" is due before STAR is asked; taken for its reply, it would give 1 instead
    // of 40.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    session.Sicl->SetTimeout(session.DeviceId, 1000);
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
    EXPECT_EQ(session.Sicl->Status, 0);
}

TEST_F(InstrumentTest, ReadThatTimesOutGivesTheErrorTextInTime) {
    sicl::SimulatorSettings cfg;
    cfg.Config.Fault.OpcMissing = true;
    sicl::ConfigureSimulator("sim0", cfg);
    Connect();
    session.Sicl->SetTimeout(session.DeviceId, 150);
    session.Sicl->WriteText(session.DeviceId, "*OPC?");
    std::string reply;
    const auto t0 = std::chrono::steady_clock::now();
    session.Sicl->ReadText(session.DeviceId, reply);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(session.Sicl->Status, I_ERR_TIMEOUT);
    EXPECT_EQ(reply, "Timeout occurred");
    EXPECT_GE(took, std::chrono::milliseconds(140));
    // Well below the 2000 ms set by Connect, so the read must have used the 150 ms set here.
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    // a number expected: the error text reads as 0
    double value = 7;
    session.Sicl->SetTimeout(session.DeviceId, 100);
    // No answer comes to this query, so value changes from 7 to 0 rather than keeping what it
    // held.
    EXPECT_EQ(QueryReal(session, "NOSUCH", value), 0);
}

TEST_F(InstrumentTest, HungAnalyzerEndsLongWaitsAtTheTestLimit) {
    Connect();
    sim::Faults hang;
    // One more answer is given, which the STAR query uses up; after it the analyzer is silent.
    hang.SilentAfter = 1;
    sicl::SetSimulatorFaults("sim0", hang);
    // Caps longer waits at 150 ms, here both the 30000 ms of WaitComplete and the 2000 ms of the
    // trace read. Two capped waits take about 300 ms, hence the lower bound of 280 below.
    sicl::SetTimeoutLimit(150);
    double start = 0;
    QueryReal(session, "STAR", start); // the last answer
    const auto t0 = std::chrono::steady_clock::now();
    SendCommand(session, "SING");
    WaitComplete(session, 30000);
    const bool complete = ReadTrace(session, "A", session.TraceA);
    const auto took = std::chrono::steady_clock::now() - t0;
    // The limit belongs to no session and would shorten the waits of later tests, so it is taken
    // off as soon as the time is measured.
    sicl::SetTimeoutLimit(0);
    EXPECT_EQ(start, 40);
    EXPECT_EQ(session.Sicl->Status, 0); // the status of the last call, the time-out setting
    EXPECT_FALSE(complete);
    EXPECT_EQ(session.TraceA[0], 0);
    EXPECT_GE(took, std::chrono::milliseconds(280));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

TEST_F(InstrumentTest, ErrorTextTable) {
    TSicl s("sim0", 2000);
    const struct {
        int status;
        const char* text;
    } cases[] = {{0, "no error"},
                 {-1, "card is open!"},
                 {-2, "card is not open!"},
                 {-3, "no entry in error list"},
                 {-1000, "no entry in error list"},
                 {I_ERR_TIMEOUT, "Timeout occurred"},
                 {I_ERR_NOCONN, "Connection to the device lost"}};
    // A status missing from the table, such as -1000, gets the same text as -3. The text is both
    // returned and stored in the argument, so both are compared.
    for (const auto& c : cases) {
        s.Status = c.status;
        std::string text;
        EXPECT_EQ(s.ErrorText(text), c.text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(InstrumentTest, CloseDeviceWithIdZeroCallsNothing) {
    TSicl s("sim0", 2000);
    s.CloseDevice(0);
    // Neither the constructor nor closing id 0 leaves an entry in the transcript.
    EXPECT_TRUE(Transcript::Global().Entries().empty());
    std::int32_t id = 0;
    s.OpenDevice(17, id);
    s.CloseDevice(id);
    EXPECT_EQ(Events().back(), "iclose");
    // the id is gone: a write fails with a status
    s.WriteText(id, "PRES");
    EXPECT_EQ(s.Status, I_ERR_BADID);
}

TEST_F(InstrumentTest, TooLongACommandIsRefusedWhole) {
    Connect();
    // With the two-character terminator this line is 255 characters long and is accepted; one more
    // letter makes 256 and is refused.
    session.Sicl->WriteText(session.DeviceId, std::string(253, 'A'));
    EXPECT_EQ(session.Sicl->Status, 0);
    session.Sicl->WriteText(session.DeviceId, std::string(254, 'A'));
    EXPECT_EQ(session.Sicl->Status, I_ERR_PARAM);
    // Only the first line was written, so no part of the refused one went out.
    EXPECT_EQ(Written().size(), 1u);
}

TEST_F(InstrumentTest, WithoutSiclEveryFunctionIsSilent) {
    // The object stays null until Connect, and each call below must then return without touching
    // its arguments: QueryReal gives back the 123 passed in, and the trace keeps its 5s instead of
    // being zeroed as after a short reply.
    ASSERT_FALSE(session.Sicl);
    double value = 123;
    session.TraceA.fill(5);
    WaitComplete(session, 30000);
    SendCommand(session, "PRES");
    EXPECT_EQ(QueryReal(session, "STAR", value), 123);
    EXPECT_FALSE(ReadTrace(session, "A", session.TraceA));
    SetSweepRange(session, 100, 200);
    SetTraceScales(session, true, true);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(session.TraceA[0], 5);
    EXPECT_TRUE(Transcript::Global().Entries().empty());
}

TEST_F(InstrumentTest, DeviceNotFoundButSiclPresentKeepsStatuses) {
    // Unlike the test above, the object exists and only the id is 0, so calls are attempted, fail
    // with a status and overwrite the value.
    Connect("sim0", 3);
    ASSERT_EQ(session.DeviceId, 0);
    SendCommand(session, "PRES");
    EXPECT_EQ(session.Sicl->Status, I_ERR_BADID);
    double value = 9;
    QueryReal(session, "STAR", value);
    EXPECT_EQ(value, 0); // "Invalid INST" reads as 0
}

TEST_F(InstrumentTest, SimulatorStateLastsAcrossSessions) {
    Connect();
    SetSweepRange(session, 100, 200);
    // Closing ends the session but does not reset the analyzer. The second Connect sends no PRES,
    // so the start of 100 kHz is still set and reads back as 100000 Hz.
    session.Sicl->CloseDevice(session.DeviceId);
    Connect();
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 100000);
}

TEST(SiclCalls, ScanfFormatsAndBadIds) {
    // This test does not use the fixture, so it resets the simulators and closes its id itself.
    sicl::ResetSimulators();
    const INST id = iopen("sim0,17");
    ASSERT_NE(id, 0);
    double v[4] = {};
    // The format needs a comma, a count of at least one and "lf". These three lack the count, give
    // zero, and name another type; the good format after them leaves the id as the only reason to
    // fail.
    EXPECT_EQ(iscanf(id, "%lf", v), I_ERR_BADFMT);
    EXPECT_EQ(iscanf(id, "%,0lf", v), I_ERR_BADFMT);
    EXPECT_EQ(iscanf(id, "%,4d", v), I_ERR_BADFMT);
    EXPECT_EQ(iscanf(id + 1000, "%,4lf", v), I_ERR_BADID);
    EXPECT_EQ(itimeout(id, -1), I_ERR_PARAM);
    unsigned long n = 0;
    // The count of 13 covers the eleven characters of the two queries and the terminator.
    EXPECT_EQ(iwrite(id, "STAR?;STOP?\r\n", 13, 1, &n), 0);
    EXPECT_EQ(n, 13u);
    // a reply longer than the buffer comes in pieces
    char buf[8];
    int reason = 0;
    EXPECT_EQ(iread(id, buf, sizeof buf, &reason, &n), 0);
    // iread fills all 8 bytes and adds no closing zero, so the string is built from the count n.
    // The next read carries on at "+01", so no character is lost between the pieces.
    EXPECT_EQ(std::string(buf, n), "+4.0000E");
    EXPECT_EQ(reason, I_TERM_MAXCNT);
    char rest[64];
    EXPECT_EQ(iread(id, rest, sizeof rest, &reason, &n), 0);
    EXPECT_EQ(std::string(rest, n), "+01;+1.1000E+08\n");
    // The last piece ends at the line feed and at the end of the message, so both reasons are set.
    EXPECT_EQ(reason, I_TERM_CHR | I_TERM_END);
    EXPECT_EQ(iclose(id), 0);
    EXPECT_EQ(iclose(id), I_ERR_BADID);
}

} // namespace
