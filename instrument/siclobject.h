#pragma once
// TSicl: the program's thin object over the instrument library. It remembers
// the interface name, the time-out for new devices and the command
// terminator, and keeps the status of its last library call.

#include <cstdint>
#include <span>
#include <string>

class TSicl {
  public:
    static constexpr int kMaxAddressText = 100;
    static constexpr int kMaxCommandText = 255;
    static constexpr int kReadBuffer = 255;
    static constexpr int kMaxReals = 401;

    TSicl(const std::string& interfaceName, std::int32_t timeoutMs);

    // Opens "<interface>,<address>"; the id (0 when nothing answers) is
    // stored in id and returned.
    std::int32_t OpenDevice(std::int32_t address, std::int32_t& id);
    // Sends the command with the terminator and the END indicator.
    void WriteText(std::int32_t id, const std::string& command);
    // One reply (its line end included), or the error text when the read fails.
    std::string ReadText(std::int32_t id, std::string& reply);
    // Reads 2 x count comma-separated reals and keeps the first of each pair
    // in values[0 .. count-1]; values that did not arrive are 0. count is
    // limited to 401 and to the size of values. Returns the scan's status (0
    // when every value arrived); the object's status is left as it was.
    int ReadReals(std::int32_t id, int count, std::span<double> values);
    void SetTimeout(std::int32_t id, std::int32_t ms);
    void ClearDevice(std::int32_t id);
    std::string ErrorText(std::string& text) const;
    std::string ErrorText() const {
        std::string t;
        return ErrorText(t);
    }
    // iversion: keeps both versions, makes its return code the status and
    // returns the library version.
    std::int32_t LibraryVersion();
    void CloseDevice(std::int32_t id);

    // The list format of ReadReals for count values: "%," + 2 x count + "lf".
    static std::string ListFormat(int count);

    // Fields
    std::string InterfaceName;
    std::int32_t Timeout;
    std::string Terminator;
    std::int32_t Status = 0;
    std::int32_t LibVersion = 0;
    std::int32_t ImplVersion = 0;
};
