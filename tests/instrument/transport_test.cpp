// Every network transport over real loopback sockets against the simulator's
// server, run on a thread of its own.
#include "instrument/hp4294.h"
#include "instrument/measuringstate.h"
#include "instrument/resolve.h"
#include "instrument/sicl.h"
#include "instrument/siclobject.h"
#include "instrument/transcript.h"
#include "instrument/vxi11link.h"
#include "simulator/server.h"
#include "tests/instrument/streamingpeer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <thread>

namespace {

// The analyzer link with two buffers that the traces are read into.
struct LinkWithTraces : MeasuringState {
    std::array<double, 401> TraceA{};
    std::array<double, 401> TraceB{};
};

using Clock = std::chrono::steady_clock;
using sicl::Transcript;

enum class Net { Raw, Adapter, Vxi11 };

std::string Name(Net n) {
    switch (n) {
    case Net::Raw:
        return "Raw";
    case Net::Adapter:
        return "Adapter";
    case Net::Vxi11:
        return "Vxi11";
    }
    return "";
}

class TransportTest : public ::testing::TestWithParam<Net> {
  protected:
    void SetUp() override { Transcript::Global().Clear(); }
    void TearDown() override {
        if (HasFailure()) std::cout << "Instrument traffic:\n" << Transcript::Global().Text();
        if (session.Sicl) session.Sicl->CloseDevice(session.DeviceId);
        if (server) server->Stop();
    }

    void StartServer(sim::ServerOptions options = {}) {
        options.RawPort = 0;
        options.AdapterPort = 0;
        options.Vxi11Port = 0;
        options.PortmapperPort = 0;
        server = std::make_unique<sim::SimServer>(options);
        std::string error;
        ASSERT_TRUE(server->Listen(error)) << error;
        server->Start();
    }

    std::string InterfaceName() const {
        switch (GetParam()) {
        case Net::Raw:
            return "127.0.0.1:" + std::to_string(server->RawPort());
        case Net::Adapter:
            return "adapter[127.0.0.1:" + std::to_string(server->AdapterPort()) + "]";
        case Net::Vxi11:
            return "lan[127.0.0.1:" + std::to_string(server->Vxi11Port()) + "]:gpib0";
        }
        return "";
    }

    void Connect(int address = 17) {
        session.Sicl = std::make_shared<TSicl>(InterfaceName(), 2000);
        session.Sicl->OpenDevice(address, session.DeviceId);
        ASSERT_NE(session.DeviceId, 0) << InterfaceName();
    }

    static sim::ServerOptions WithFaults(const sim::Faults& faults) {
        sim::ServerOptions o;
        o.Analyzer.Fault = faults;
        return o;
    }

    std::unique_ptr<sim::SimServer> server;
    LinkWithTraces session;
};

TEST_P(TransportTest, FullExchange) {
    StartServer();
    Connect();
    SendCommand(session, "PRES");
    WaitComplete(session, 30000);
    double start = 0, stop = 0;
    QueryReal(session, "STAR", start);
    QueryReal(session, "STOP", stop);
    EXPECT_EQ(start, 40);
    EXPECT_EQ(stop, 110e6);
    SetSweepRange(session, 150, 280);
    SendCommand(session, "MEAS IMPH;SING");
    WaitComplete(session, 30000);
    ReadTrace(session, "B", session.TraceB);
    ReadTrace(session, "A", session.TraceA);
    EXPECT_EQ(session.Sicl->Status, 0);
    for (std::size_t i = 0; i < 401; ++i) {
        ASSERT_GT(session.TraceA[i], 1) << i;
        ASSERT_NE(session.TraceB[i], 0) << i;
    }
    // the line written last is the one the analyzer got
    std::string reply;
    session.Sicl->WriteText(session.DeviceId, "STAR?");
    EXPECT_EQ(session.Sicl->ReadText(session.DeviceId, reply), "+1.5000E+05\n");
}

TEST_P(TransportTest, ReadThatTimesOutEndsWithinTheTimeSet) {
    sim::Faults f;
    f.OpcMissing = true;
    StartServer(WithFaults(f));
    Connect();
    session.Sicl->SetTimeout(session.DeviceId, 200);
    session.Sicl->WriteText(session.DeviceId, "*OPC?");
    std::string reply;
    const auto t0 = Clock::now();
    session.Sicl->ReadText(session.DeviceId, reply);
    const auto took = Clock::now() - t0;
    EXPECT_EQ(session.Sicl->Status, I_ERR_TIMEOUT);
    EXPECT_EQ(reply, "Timeout occurred");
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    // after a device clear the session goes on (on a raw socket the reply
    // that never came would otherwise be waited for, see below)
    session.Sicl->ClearDevice(session.DeviceId);
    session.Sicl->SetTimeout(session.DeviceId, 2000);
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
}

// A completion that answers just after its wait gave up: the late "1" must
// not answer the next query, neither when it arrives while that query waits
// nor when it is there before the query is sent.
TEST_P(TransportTest, LateReplyIsNeverTakenForALaterQuery) {
    sim::Faults f;
    f.OpcDelayMs = 300;
    StartServer(WithFaults(f));
    Connect();
    for (const int pauseMs : {0, 500}) {
        SCOPED_TRACE(pauseMs);
        session.Sicl->SetTimeout(session.DeviceId, 150);
        session.Sicl->WriteText(session.DeviceId, "*OPC?");
        std::string reply;
        session.Sicl->ReadText(session.DeviceId, reply);
        EXPECT_EQ(session.Sicl->Status, I_ERR_TIMEOUT);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        session.Sicl->SetTimeout(session.DeviceId, 2000);
        double start = 0, stop = 0;
        EXPECT_EQ(QueryReal(session, "STAR", start), 40);
        EXPECT_EQ(QueryReal(session, "STOP", stop), 110e6);
        session.Sicl->WriteText(session.DeviceId, "*IDN?");
        EXPECT_EQ(session.Sicl->ReadText(session.DeviceId, reply),
                  "Agilent Technologies,4294A,QVSIM0001,01.11\n");
    }
}

TEST_P(TransportTest, DelayedCompletionIsWaitedFor) {
    sim::Faults f;
    f.OpcDelayMs = 300;
    StartServer(WithFaults(f));
    Connect();
    const auto t0 = Clock::now();
    WaitComplete(session, 30000);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(290));
    EXPECT_EQ(session.Sicl->Status, 0);
}

TEST_P(TransportTest, DroppedConnectionGivesStatuses) {
    sim::ServerOptions o;
    o.DropOn = "OUTPDTRC?";
    StartServer(o);
    Connect();
    session.Sicl->SetTimeout(session.DeviceId, 1000);
    session.TraceA.fill(-1);
    const auto t0 = Clock::now();
    ReadTrace(session, "A", session.TraceA);
    EXPECT_EQ(session.TraceA[0], 0);
    EXPECT_EQ(session.TraceA[400], 0);
    std::string reply;
    session.Sicl->WriteText(session.DeviceId, "STAR?");
    session.Sicl->ReadText(session.DeviceId, reply);
    EXPECT_NE(session.Sicl->Status, 0);
    EXPECT_EQ(reply, session.Sicl->ErrorText());
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
}

TEST_P(TransportTest, ShortTraceGivesADataStatusAndZeros) {
    sim::Faults f;
    f.ShortTrace = 100;
    StartServer(WithFaults(f));
    Connect();
    SendCommand(session, "TRAC A");
    SendCommand(session, "OUTPDTRC?");
    std::vector<double> pairs(802, -1);
    EXPECT_EQ(iscanf(session.DeviceId, "%,802lf", pairs.data()), I_ERR_DATA);
    EXPECT_GT(pairs[198], 0);
    EXPECT_EQ(pairs[199], 0);
    EXPECT_EQ(pairs[200], -1);
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40); // still in step
}

TEST_P(TransportTest, GarbledNumberStopsTheScanAndKeepsTheSessionInStep) {
    sim::Faults f;
    f.GarbleIndex = 4;
    StartServer(WithFaults(f));
    Connect();
    session.TraceA.fill(-1);
    ReadTrace(session, "A", session.TraceA);
    EXPECT_GT(session.TraceA[1], 0);
    EXPECT_EQ(session.TraceA[2], 0); // the garbled one and all after it
    EXPECT_EQ(session.TraceA[400], 0);
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
}

TEST_P(TransportTest, NoDeviceAtTheAddress) {
    StartServer();
    session.Sicl = std::make_shared<TSicl>(InterfaceName(), 2000);
    session.Sicl->OpenDevice(5, session.DeviceId);
    if (GetParam() == Net::Vxi11) {
        EXPECT_EQ(session.DeviceId, 0); // the gateway refuses the link
    } else {
        // a raw socket has no GPIB address, and an adapter cannot tell who
        // listens: the first query times out instead
        ASSERT_NE(session.DeviceId, 0);
        session.Sicl->SetTimeout(session.DeviceId, 200);
        double v = 5;
        QueryReal(session, "STAR", v);
        EXPECT_EQ(session.Sicl->Status, GetParam() == Net::Raw ? 0 : I_ERR_TIMEOUT);
    }
}

// A stop from another thread ends a read that waits for a reply that never
// comes, long before the session's time-out; the link stays in step: the next
// command goes out and, once the analyzer answers again, the next query gets
// its own reply (a VXI-11 gateway is told to drop the read it still holds).
TEST_P(TransportTest, StopFromAnotherThreadEndsAWaitingRead) {
    sim::Faults f;
    f.OpcMissing = true;
    StartServer(WithFaults(f));
    Connect();
    session.Sicl->SetTimeout(session.DeviceId, 20000);
    session.Sicl->WriteText(session.DeviceId, "*OPC?");
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    std::string reply;
    const auto t0 = Clock::now();
    {
        const sicl::StopFlagScope stoppable(&stop);
        session.Sicl->ReadText(session.DeviceId, reply);
    }
    const auto took = Clock::now() - t0;
    stopper.join();
    EXPECT_EQ(session.Sicl->Status, I_ERR_ABORTED);
    EXPECT_EQ(reply, "Operation stopped");
    EXPECT_LT(took, std::chrono::seconds(3)); // the time-out was 20 s
    session.Sicl->SetTimeout(session.DeviceId, 2000);
    session.Sicl->WriteText(session.DeviceId, "HOLD");
    EXPECT_EQ(session.Sicl->Status, 0);
    server->SetFaults(sim::Faults{});
    session.Sicl->ClearDevice(session.DeviceId);
    double start = 0;
    EXPECT_EQ(QueryReal(session, "STAR", start), 40);
    EXPECT_EQ(session.Sicl->Status, 0);
}

INSTANTIATE_TEST_SUITE_P(Net, TransportTest, ::testing::Values(Net::Raw, Net::Adapter, Net::Vxi11),
                         [](const auto& info) { return Name(info.param); });

TEST(Transport, NobodyListening) {
    // a port that was free a moment ago
    sim::ServerOptions o;
    o.RawPort = 0;
    o.AdapterPort = o.Vxi11Port = -1;
    int port;
    {
        sim::SimServer s(o);
        std::string error;
        ASSERT_TRUE(s.Listen(error));
        port = s.RawPort();
    }
    const std::string p = std::to_string(port);
    for (const std::string& address :
         {"127.0.0.1:" + p + ",17", "adapter[127.0.0.1:" + p + "],17", "lan[127.0.0.1:" + p + "]:gpib0,17"})
        EXPECT_EQ(iopen(address.c_str()), 0) << address;
}

// A host name is looked up within the connection's time-out: a name server
// that does not answer does not hold "Connect..." up, and a name that
// resolves connects as its address does.
TEST(Transport, HostNameLookUpEndsAtTheTimeOut) {
    sim::ServerOptions o;
    o.RawPort = 0;
    o.AdapterPort = o.Vxi11Port = -1;
    sim::SimServer s(o);
    std::string error;
    ASSERT_TRUE(s.Listen(error)) << error;
    s.Start();
    const std::string port = std::to_string(s.RawPort());
    sicl::SetNameLookupForTests(
        [](const char* host, const char* service, const addrinfo* hints, addrinfo** out) {
            if (std::string(host) == "analyzer.lab.test")
                return ::getaddrinfo("127.0.0.1", service, hints, out);
            std::this_thread::sleep_for(std::chrono::seconds(3)); // a name server that hangs
            return EAI_AGAIN;
        });
    sicl::SetTimeoutLimit(300);
    const auto t0 = Clock::now();
    EXPECT_EQ(iopen(("hanging.lab.test:" + port + ",17").c_str()), 0);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    const INST id = iopen(("analyzer.lab.test:" + port + ",17").c_str());
    EXPECT_NE(id, 0);
    iclose(id);
    sicl::SetTimeoutLimit(0);
    sicl::SetNameLookupForTests({});
    s.Stop();
}

// A VXI-11 peer that keeps sending bytes that never make the reply: the
// call ends at its deadline, or at a stop from another thread, with a status.
struct StreamingCase {
    const char* name;
    StreamingPeer::Kind kind;
    bool stop;           // stopped after 200 ms instead of waiting for the 400 ms deadline
    const char* outcome; // how the open ended
};

class StreamingVxi11Peer : public ::testing::TestWithParam<StreamingCase> {};

TEST_P(StreamingVxi11Peer, CallEndsAtTheDeadlineOrTheStop) {
    const StreamingCase c = GetParam();
    StreamingPeer peer(c.kind);
    Transcript::Global().Clear();
    std::atomic<bool> stop{false};
    std::thread stopper;
    if (c.stop)
        stopper = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
    else
        sicl::SetTimeoutLimit(400);
    const std::string address = peer.Vxi11Interface() + ",17";
    const auto t0 = Clock::now();
    INST id = 0;
    {
        const sicl::StopFlagScope stoppable(&stop);
        id = iopen(address.c_str());
    }
    const auto took = Clock::now() - t0;
    sicl::SetTimeoutLimit(0);
    if (stopper.joinable()) stopper.join();
    EXPECT_EQ(id, 0);
    // far below the 5 s an open may take when it is stopped
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    const auto entries = Transcript::Global().Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().Data, "iopen " + address + ": " + c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StreamingVxi11Peer,
    ::testing::Values(
        StreamingCase{"RandomBytes", StreamingPeer::Kind::RandomBytes, false, "I/O error"},
        StreamingCase{"Trickle", StreamingPeer::Kind::Trickle, false, "Timeout occurred"},
        StreamingCase{"ForeignReplies", StreamingPeer::Kind::ForeignReplies, false, "Timeout occurred"},
        StreamingCase{"TrickleStopped", StreamingPeer::Kind::Trickle, true, "Operation stopped"},
        StreamingCase{"ForeignRepliesStopped", StreamingPeer::Kind::ForeignReplies, true,
                      "Operation stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transport, PortmapperTellsTheCorePort) {
    sim::ServerOptions o;
    o.RawPort = o.AdapterPort = -1;
    o.Vxi11Port = 0;
    o.PortmapperPort = 0;
    sim::SimServer s(o);
    std::string error;
    ASSERT_TRUE(s.Listen(error)) << error;
    s.Start();
    int port = 0;
    EXPECT_EQ(sicl::QueryCorePort("127.0.0.1", s.PortmapperPort(), sicl::Deadline::After(2000), port), 0);
    EXPECT_EQ(port, s.Vxi11Port());
    s.Stop();
}

TEST(Transport, AdapterEscapesItsControlCharacters) {
    // "+" in data must reach the analyzer as data, not as an adapter command
    sim::ServerOptions o;
    o.RawPort = o.Vxi11Port = -1;
    o.AdapterPort = 0;
    sim::SimServer s(o);
    std::string error;
    ASSERT_TRUE(s.Listen(error));
    s.Start();
    TSicl sicl("adapter[127.0.0.1:" + std::to_string(s.AdapterPort()) + "]", 2000);
    std::int32_t id = 0;
    sicl.OpenDevice(17, id);
    ASSERT_NE(id, 0);
    sicl.WriteText(id, "++STAR 1000");
    sicl.WriteText(id, "STAR +2500;STAR?");
    std::string reply;
    EXPECT_EQ(sicl.ReadText(id, reply), "+2.5000E+03\n");
    const auto written = Transcript::Global().Written(id);
    EXPECT_EQ(written.back(), "STAR +2500;STAR?\r\n");
    sicl.CloseDevice(id);
    s.Stop();
}

} // namespace
