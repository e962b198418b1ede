/*
 * Checks how address strings become transport settings, how millisecond waits map to GPIB timeout
 * codes, and how the transcript bounds and prints its entries. Nothing here opens a connection:
 * the parser and the code mapping are called directly from tables of cases, and the transcript is
 * a local object, so the tests share no state and can run in any order.
 */
#include "instrument/address.h"
#include "instrument/gpiblink.h"
#include "instrument/sicl.h"
#include "instrument/transcript.h"

#include <gtest/gtest.h>

namespace {

using namespace sicl;

TEST(Address, Forms) {
    // Parts that the text leaves out have fixed results: primary is -1 without a ",n" suffix, and
    // port is 0 except for adapters, which get 1234. Interface names match in either case, and the
    // brackets around an IPv6 host are dropped.
    const struct {
        const char* text;
        TransportKind kind;
        const char* host;
        int port;
        const char* device;
        int board;
        int primary;
    } cases[] = {
        {"gpib0,17", TransportKind::Gpib, "", 0, "", 0, 17},
        {"GPIB1,5", TransportKind::Gpib, "", 0, "", 1, 5},
        {"sim0,17", TransportKind::Simulator, "", 0, "", 0, 17},
        {"sim2,17", TransportKind::Simulator, "", 0, "", 2, 17},
        {"127.0.0.1:5025,17", TransportKind::Socket, "127.0.0.1", 5025, "", 0, 17},
        {"localhost:5025", TransportKind::Socket, "localhost", 5025, "", 0, -1},
        {"[::1]:5025,17", TransportKind::Socket, "::1", 5025, "", 0, 17},
        {"lan[192.168.1.20]:gpib0,17", TransportKind::Vxi11, "192.168.1.20", 0, "gpib0", 0, 17},
        {"lan[gw.lab:9009]:gpib0,4", TransportKind::Vxi11, "gw.lab", 9009, "gpib0", 0, 4},
        {"LAN[gw]:inst0", TransportKind::Vxi11, "gw", 0, "inst0", 0, -1},
        {"adapter[10.0.0.5],17", TransportKind::Adapter, "10.0.0.5", 1234, "", 0, 17},
        {"adapter[10.0.0.5:4321],3", TransportKind::Adapter, "10.0.0.5", 4321, "", 0, 3},
    };
    for (const auto& c : cases) {
        Address a;
        ASSERT_EQ(ParseAddress(c.text, a), 0) << c.text;
        EXPECT_EQ(a.Kind, c.kind) << c.text;
        EXPECT_EQ(a.Host, c.host) << c.text;
        EXPECT_EQ(a.Port, c.port) << c.text;
        EXPECT_EQ(a.Device, c.device) << c.text;
        EXPECT_EQ(a.Board, c.board) << c.text;
        EXPECT_EQ(a.Primary, c.primary) << c.text;
    }
}

// The status tells malformed text from an unusable address: "-1" is a syntax error, while 31
// parses but lies above the highest GPIB primary address, 30. A bare "gpib0" is also refused as a
// bad address, although "localhost:5025" parses without a primary.
TEST(Address, Refusals) {
    const struct {
        const char* text;
        int status;
    } cases[] = {
        {"", I_ERR_SYNTAX},
        {"gpib0,x", I_ERR_SYNTAX},
        {"gpib0,-1", I_ERR_SYNTAX},
        {"gpib0,31", I_ERR_BADADDR},
        {"gpib0", I_ERR_BADADDR},
        {"sim0,99", I_ERR_BADADDR},
        {"com1,17", I_ERR_NOINTF},
        {"host:notaport,17", I_ERR_SYNTAX},
        {"host:70000,17", I_ERR_SYNTAX},
        {"lan[gw]gpib0,17", I_ERR_SYNTAX},
        {"lan[gw]:gpib0;rm,17", I_ERR_SYNTAX},
        {"adapter[bad host],17", I_ERR_SYNTAX},
        {"adapter[h]:1234,17", I_ERR_SYNTAX},
    };
    for (const auto& c : cases) {
        Address a;
        EXPECT_EQ(ParseAddress(c.text, a), c.status) << c.text;
    }
}

// A wait is rounded up to the next step GPIB offers, so 2 ms takes the 3 ms code 6 and 2000 ms the
// 3 s code 12. Zero disables the timeout, and 5000 s is capped at the longest step, 1000 s (17).
TEST(Gpib, TimeoutCodes) {
    const struct {
        long ms;
        int code;
    } cases[] = {{0, 0}, {1, 5}, {2, 6}, {3, 6}, {100, 9}, {2000, 12}, {30000, 14}, {5000000, 17}};
    for (const auto& c : cases)
        EXPECT_EQ(GpibTimeoutCode(c.ms), c.code) << c.ms;
}

TEST(Transcript, BoundedAndReadable) {
    Transcript t;
    t.SetCapacity(3);
    t.Add(1, '>', "STAR?\r\n");
    t.Add(1, '<', "+4.0000E+01\n");
    t.Add(2, '!', "iclear");
    // The fourth entry exceeds the capacity of 3 and pushes out "STAR?", so this is the only '>'
    // entry left for Written().
    t.Add(1, '>', std::string("\x1B\xFF\\", 3));
    const auto entries = t.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Data, "+4.0000E+01\n");
    EXPECT_EQ(t.Written(), std::vector<std::string>{std::string("\x1B\xFF\\", 3)});
    // The timestamp takes 23 characters; the 22 compared after it end with "20", the start of the
    // next line's year, which shows that entries are separated by a single line feed.
    const std::string text = t.Text();
    // "YYYY-MM-DD hh:mm:ss.mmm #1 < +4.0000E+01\n"
    EXPECT_EQ(text.substr(23, 22), " #1 < +4.0000E+01\\n\n20");
    EXPECT_NE(text.find("#1 > \\x1B\\xFF\\\\\n"), std::string::npos);

    t.Add(3, '<', std::string(Transcript::kMaxEntryBytes + 10, 'x'));
    const auto last = t.Entries().back();
    EXPECT_EQ(last.Data.size(), Transcript::kMaxEntryBytes);
    // The entry keeps its length from before the cut: 4096 + 10 = 4106.
    EXPECT_NE(Transcript::FormatEntry(last).find("... (4106 bytes)"), std::string::npos);
}

} // namespace
