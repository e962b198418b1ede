// The session layer's reading of odd and damaged replies.
#include "instrument/links.h"
#include "instrument/sicl.h"
#include "tests/instrument/scriptedlink.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

INST Open(const std::string& stream, std::size_t piece = 7, int endStatus = I_ERR_TIMEOUT) {
    return sicl::OpenLink(std::make_unique<ScriptedLink>(stream, piece, endStatus), "scripted");
}

TEST(Replies, ListScanCases) {
    const struct {
        const char* stream;
        int status;
        std::vector<double> values; // what the list holds afterwards (starting from -1)
    } cases[] = {
        {"1,2,3,4\n", 0, {1, 2, 3, 4}},
        {" +1.5E+01 , -2.0e-3 ,3,4\r\n", 0, {15, -0.002, 3, 4}},
        {"1,2,3,4,5,6\n7,8\n", 0, {1, 2, 3, 4}},     // the rest of the reply is dropped
        {"1,2\n", I_ERR_DATA, {1, 2, -1, -1}},       // short
        {"1,x2,3,4\n", I_ERR_DATA, {1, -1, -1, -1}}, // garbled
        {"1,,3,4\n", I_ERR_DATA, {1, -1, -1, -1}},   // empty item
        {"\n", I_ERR_DATA, {-1, -1, -1, -1}},
        {"1,2,3", I_ERR_TIMEOUT, {1, 2, -1, -1}},     // nothing more comes
        {"1,2", I_ERR_NOCONN, {1, -1, -1, -1}},       // connection lost
        {"1,inf,3,4\n", I_ERR_DATA, {1, -1, -1, -1}}, // no real the analyzer sends
        {"1,nan,3,4\n", I_ERR_DATA, {1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        const int end = std::string(c.stream) == "1,2" ? I_ERR_NOCONN : I_ERR_TIMEOUT;
        const INST id = Open(c.stream, 3, end);
        std::vector<double> v(4, -1);
        EXPECT_EQ(iscanf(id, "%,4lf", v.data()), c.status) << c.stream;
        EXPECT_EQ(v, c.values) << c.stream;
        iclose(id);
    }
}

TEST(Replies, EndlessItemIsRefusedWithoutGrowingWithoutBound) {
    const INST id = Open(std::string(100000, '9') + ",1\n2,3\n", 4096);
    std::vector<double> v(2, -1);
    EXPECT_EQ(iscanf(id, "%,2lf", v.data()), I_ERR_OVERFLOW);
    // the damaged reply is skipped; the next one reads
    EXPECT_EQ(iscanf(id, "%,2lf", v.data()), 0);
    EXPECT_EQ(v, (std::vector<double>{2, 3}));
    iclose(id);
}

TEST(Replies, ReadsStopAtLineFeedsAndBufferEnds) {
    const INST id = Open("one\ntwo and more\nthree", 5);
    char buf[8];
    int reason = 0;
    unsigned long n = 0;
    EXPECT_EQ(iread(id, buf, sizeof buf, &reason, &n), 0);
    EXPECT_EQ(std::string(buf, n), "one\n");
    EXPECT_EQ(iread(id, buf, sizeof buf, &reason, &n), 0);
    EXPECT_EQ(std::string(buf, n), "two and ");
    EXPECT_EQ(reason, I_TERM_MAXCNT);
    EXPECT_EQ(iread(id, buf, sizeof buf, &reason, &n), 0);
    EXPECT_EQ(std::string(buf, n), "more\n");
    // the rest comes with the time-out status
    EXPECT_EQ(iread(id, buf, sizeof buf, &reason, &n), I_ERR_TIMEOUT);
    EXPECT_EQ(std::string(buf, n), "three");
    iclose(id);
}

} // namespace
