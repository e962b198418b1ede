// The linux-gpib transport against a stand-in library with the same calls.
#include "instrument/gpiblink.h"
#include "instrument/sicl.h"
#include "instrument/siclobject.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class GpibTest : public ::testing::Test {
  protected:
    // The library name is set through a free function rather than on a session, so every test puts
    // this one back and the next does not inherit the choice.
    void TearDown() override { sicl::SetGpibLibrary("libgpib.so.0"); }
};

TEST_F(GpibTest, WithoutTheLibraryNothingIsFound) {
    sicl::SetGpibLibrary("libgpib-not-installed.so.0");
    TSicl s("gpib0", 2000);
    std::int32_t id = -1;
    EXPECT_EQ(s.OpenDevice(17, id), 0);
    EXPECT_EQ(s.Status, 0);
}

TEST_F(GpibTest, TalksThroughTheLibrary) {
    sicl::SetGpibLibrary(FAKE_GPIB_LIBRARY);
    TSicl s("gpib0", 2000);
    std::int32_t id = 0;
    s.OpenDevice(17, id);
    ASSERT_NE(id, 0);
    // RTLD_NOLOAD finds the copy the transport has already loaded and never loads one itself, so
    // the code read below is from the library in use.
    auto* handle = ::dlopen(FAKE_GPIB_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto timeoutCode = reinterpret_cast<int (*)()>(::dlsym(handle, "FakeGpibTimeoutCode"));
    EXPECT_EQ(timeoutCode(), 12); // 2000 ms: the 3 s step

    std::string reply;
    s.WriteText(id, "STAR?");
    EXPECT_EQ(s.ReadText(id, reply), "+4.0000E+01\n");
    s.SetTimeout(id, 30000);
    // 30000 ms falls exactly on a step, 30 s, so it is not rounded up as 2000 ms was.
    EXPECT_EQ(timeoutCode(), 14);
    // nothing asked: the read ends with a time-out status
    EXPECT_EQ(s.ReadText(id, reply), "Timeout occurred");
    EXPECT_EQ(s.Status, I_ERR_TIMEOUT);
    s.CloseDevice(id);
    ::dlclose(handle);
}

TEST_F(GpibTest, NobodyListeningAtTheAddress) {
    sicl::SetGpibLibrary(FAKE_GPIB_LIBRARY);
    TSicl s("gpib0", 2000);
    std::int32_t id = -1;
    // Address 17 on gpib0 opens in the test above; changing either the address or the board gives
    // 0.
    EXPECT_EQ(s.OpenDevice(5, id), 0);
    TSicl other("gpib1", 2000);
    EXPECT_EQ(other.OpenDevice(17, id), 0);
}

} // namespace
