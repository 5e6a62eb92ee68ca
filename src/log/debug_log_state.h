#pragma once
// The log's process-wide state, visible to its own tests so they can reset it, poison a mutex or
// move its clock. Nothing outside src/log includes this file.

#include "base/clock.h"
#include "base/guarded.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tovi::log::detail {

// The newest lines in a fixed block of storage, oldest first; it never allocates after creation
// beyond the lines' own text.
class LineRing {
public:
    LineRing();
    void push(std::string line);
    std::vector<std::string> lines() const;
    void clear();

private:
    std::vector<std::string> m_slots;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

// An open log file: appends whole lines with one write each, so a line is complete on return.
class LogFile {
public:
    explicit LogFile(std::FILE* file) : m_file(file) {}
    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    ~LogFile();
    void write_line(std::string_view line);

private:
    std::FILE* m_file = nullptr;
};

struct LogState {
    Guarded<std::optional<LogFile>> file;
    Guarded<std::vector<std::string>> pending;
    // Lines of time-critical threads still to be written to the standard error stream and the file.
    Guarded<std::vector<std::string>> deferred;
    Guarded<LineRing> ring;
    Guarded<std::optional<std::filesystem::path>> path;
    Guarded<std::optional<std::string>> error;
    std::atomic<Clock*> clock{&system_clock()};
    // The steady time of the first line, in clock ticks; `not_started` until then.
    static constexpr Clock::SteadyTime::rep not_started = std::numeric_limits<Clock::SteadyTime::rep>::min();
    std::atomic<Clock::SteadyTime::rep> start_ticks{not_started};
};

LogState& state();
// Back to a fresh process: no file, nothing held back, an empty ring, the clock not yet started.
void reset(Clock& clock = system_clock());

}  // namespace tovi::log::detail
