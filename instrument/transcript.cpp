/*
 * Keeps instrument traffic in a mutex-guarded queue and turns it into printable text. Add stores
 * an entry and evicts from the front once the queue is over capacity. Readers get copies made
 * under the lock, so Text formats, and SaveTo writes, without holding up Add.
 */
#include "instrument/transcript.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace sicl {

Transcript& Transcript::Global() {
    static Transcript transcript;
    return transcript;
}

// The clock is read before the lock is taken, so entries added by two threads at once can sit
// slightly out of time order.
void Transcript::Add(int id, char kind, std::string_view data) {
    TranscriptEntry e;
    e.Time = std::chrono::system_clock::now();
    e.Id = id;
    e.Kind = kind;
    e.Size = data.size();
    // Of a 5000-byte reply the first 4096 bytes are kept while Size stays 5000, which makes
    // FormatEntry append the full length.
    e.Data = data.substr(0, kMaxEntryBytes);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(e));
    while (entries_.size() > capacity_)
        entries_.pop_front();
}

void Transcript::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Transcript::SetCapacity(std::size_t entries) {
    std::lock_guard lock(mutex_);
    // Zero is raised to 1, so shrinking leaves the newest entry in place.
    capacity_ = std::max<std::size_t>(entries, 1);
    while (entries_.size() > capacity_)
        entries_.pop_front();
}

std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::vector<std::string> Transcript::Written(int id) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const TranscriptEntry& e : entries_)
        if (e.Kind == '>' && (id == 0 || e.Id == id)) out.push_back(e.Data);
    return out;
}

std::string Transcript::FormatEntry(const TranscriptEntry& e) {
    const std::time_t t = std::chrono::system_clock::to_time_t(e.Time);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(e.Time.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string line = std::string(stamp) + " #" + std::to_string(e.Id) + " " + e.Kind + " ";
    // The backslash is doubled so that a carriage return, shown as \r, differs from a literal
    // backslash and r in the data.
    for (const char c : e.Data) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else if (u < 32 || u > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            line += hex;
        } else
            line += c;
    }
    if (e.Size > e.Data.size()) line += " ... (" + std::to_string(e.Size) + " bytes)";
    return line;
}

std::string Transcript::Text() const {
    std::string text;
    for (const TranscriptEntry& e : Entries())
        text += FormatEntry(e) + "\n";
    return text;
}

bool Transcript::SaveTo(const std::string& fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << Text();
    // A failed open also leaves the stream in error, so this one test covers opening, writing and
    // flushing.
    return static_cast<bool>(out.flush());
}

} // namespace sicl
