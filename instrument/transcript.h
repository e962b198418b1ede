#pragma once
// A bounded, time-stamped record of the instrument traffic: every command
// written, every reply read and the session events (open, clear, time-out,
// errors). Tests print it when they fail; a user can save it for a bug report.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sicl {

struct TranscriptEntry {
    std::chrono::system_clock::time_point Time;
    int Id = 0;           // device session, 0 for events without one
    char Kind = 0;        // '>' written, '<' read, '!' event
    std::string Data;     // the bytes (cut after kMaxEntryBytes), or the event text
    std::size_t Size = 0; // bytes before cutting
};

class Transcript {
  public:
    static constexpr std::size_t kDefaultCapacity = 2000;
    static constexpr std::size_t kMaxEntryBytes = 4096;

    // The one transcript of the instrument layer.
    static Transcript& Global();

    void Add(int id, char kind, std::string_view data);
    void Clear();
    // Oldest entries are dropped beyond this many.
    void SetCapacity(std::size_t entries);

    std::vector<TranscriptEntry> Entries() const;
    // The raw bytes written to a session (all sessions for id 0), oldest first.
    std::vector<std::string> Written(int id = 0) const;
    // One line per entry: "2024-05-06 12:34:56.789 #1 > STAR?\r\n".
    std::string Text() const;
    // Writes Text() to a file; false when that fails.
    bool SaveTo(const std::string& fileName) const;

    static std::string FormatEntry(const TranscriptEntry& e);

  private:
    mutable std::mutex mutex_;
    std::deque<TranscriptEntry> entries_;
    std::size_t capacity_ = kDefaultCapacity;
};

} // namespace sicl
