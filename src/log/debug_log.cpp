#include "log/debug_log.h"

#include "base/utf8.h"
#include "log/debug_log_state.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace tovi::log {
namespace detail {

LineRing::LineRing() : m_slots(ring_capacity) {}

void LineRing::push(std::string line)
{
    m_slots[(m_first + m_count) % ring_capacity] = std::move(line);
    if (m_count < ring_capacity)
        ++m_count;
    else
        m_first = (m_first + 1) % ring_capacity;
}

std::vector<std::string> LineRing::lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        lines.push_back(m_slots[(m_first + i) % ring_capacity]);
    return lines;
}

void LineRing::clear()
{
    for (auto& slot : m_slots)
        slot.clear();
    m_first = 0;
    m_count = 0;
}

LogFile::LogFile(LogFile&& other) noexcept : m_file(std::exchange(other.m_file, nullptr)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept
{
    if (this != &other) {
        if (m_file)
            std::fclose(m_file);
        m_file = std::exchange(other.m_file, nullptr);
    }
    return *this;
}

LogFile::~LogFile()
{
    if (m_file)
        std::fclose(m_file);
}

void LogFile::write_line(std::string_view line)
{
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line).push_back('\n');
    // One write per line: the file is unbuffered and opened for appending, so lines of successive
    // runs and of concurrent writers never interleave inside a line. A failed write is lost for
    // the file only.
    std::fwrite(text.data(), 1, text.size(), m_file);
}

LogState& state()
{
    static LogState instance;
    return instance;
}

void reset(Clock& clock)
{
    auto& s = state();
    s.file.clear_poison();
    s.pending.clear_poison();
    s.deferred.clear_poison();
    s.ring.clear_poison();
    s.path.clear_poison();
    s.error.clear_poison();
    **s.file.lock() = std::nullopt;
    (*s.pending.lock())->clear();
    (*s.deferred.lock())->clear();
    (*s.ring.lock())->clear();
    **s.path.lock() = std::nullopt;
    **s.error.lock() = std::nullopt;
    s.clock.store(&clock);
    s.start_ticks.store(LogState::not_started);
}

}  // namespace detail

namespace {

using detail::state;

std::int64_t elapsed_ms()
{
    auto& s = state();
    auto const now = s.clock.load()->steady_now().time_since_epoch().count();
    auto start = detail::LogState::not_started;
    if (s.start_ticks.compare_exchange_strong(start, now))
        start = now;
    auto const elapsed = Clock::Duration(now - start);
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void write_stderr(std::string_view text)
{
    // A windowed process may have no standard error stream; the write then fails and that is fine.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void write_pending(detail::LogFile& file, std::vector<std::string>& pending)
{
    for (auto const& line : pending)
        file.write_line(line);
    pending.clear();
}

// Debug notation of an optional path, as the log header has always shown it:
// Some("C:\\dir\\file") or None.
std::string optional_path_notation(std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return "None";
    std::string quoted;
    for (char c : path->string()) {
        if (c == '\\' || c == '"')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return fmt::format("Some(\"{}\")", quoted);
}

// The log names the user's folders and what the service answered: only its owner may read it.
constexpr auto others_access = std::filesystem::perms::group_all | std::filesystem::perms::others_all;

std::optional<detail::LogFile> open_for_append(std::filesystem::path const& path, std::string& error)
{
    // Not inherited by programs this process starts (a restart replaces the process with a new one),
    // and the path in the system's own encoding: wide on Windows.
#ifdef _WIN32
    std::FILE* file = ::_wfopen(path.c_str(), L"abN");
#else
    std::FILE* file = std::fopen(path.c_str(), "abe");
#endif
    if (!file) {
        error = std::generic_category().message(errno);
        return std::nullopt;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    // A file made now or by an earlier run (which left it readable by all) is closed to others; on
    // Windows the folder's access list decides instead, and this changes nothing.
    std::error_code ignored;
    std::filesystem::permissions(path, others_access, std::filesystem::perm_options::remove, ignored);
    return detail::LogFile(file);
}

std::vector<std::filesystem::path> candidate_paths(LogLocations const& locations)
{
    std::vector<std::filesystem::path> candidates;
    if (locations.local_app_data) {
        auto const own = *locations.local_app_data / app_data_folder_name;
        auto const folder = own / "logs";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // Our own folders only: the ones above them belong to the system and the user.
        for (auto const& made : {own, folder})
            if (!error)
                std::filesystem::permissions(made, others_access, std::filesystem::perm_options::remove, error);
        if (!error)
            candidates.push_back(folder / log_file_name);
    }
    if (locations.executable && locations.executable->has_parent_path())
        candidates.push_back(locations.executable->parent_path() / log_file_name);
    if (locations.profile)
        candidates.push_back(*locations.profile / log_file_name);
    candidates.push_back(locations.temp / log_file_name);
    return candidates;
}

}  // namespace

std::string escape_controls(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const byte = static_cast<unsigned char>(text[i]);
        auto const next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        auto const after = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (byte == '\n')
            escaped += "\\n";
        else if (byte == '\r')
            escaped += "\\r";
        else if (byte == '\t')
            escaped += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            escaped += fmt::format("\\x{:02x}", byte);
        else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080..U+009F, NEL among them
            escaped += fmt::format("\\u{:04x}", next);
            ++i;
        } else if (byte == 0xe2 && next == 0x80 && (after == 0xa8 || after == 0xa9)) {  // U+2028, U+2029
            escaped += fmt::format("\\u20{:02x}", after - 0x80);
            i += 2;
        } else
            escaped.push_back(text[i]);
    }
    return escaped;
}

std::string format_log_line(std::int64_t elapsed_ms, std::string_view message)
{
    if (message.size() <= log_message_limit)
        return fmt::format("[{:08}ms] {}", elapsed_ms, escape_controls(message));
    auto const kept = utf8::truncate_bytes(message, log_message_limit);  // not inside a character
    return fmt::format("[{:08}ms] {}... ({} bytes cut)", elapsed_ms, escape_controls(kept),
                       message.size() - kept.size());
}

namespace {

// The file and standard-error part of logging one line.
void write_out(std::string const& line)
{
    auto& s = state();
    write_stderr(line + "\n");
    if (auto file = s.file.try_lock(); file) {
        if (auto& open = **file) {
            if (auto pending = s.pending.try_lock(); pending)
                write_pending(*open, **pending);
            open->write_line(line);
        }
    } else if (file.error() == LockFailure::Busy) {
        if (auto pending = s.pending.try_lock(); pending)
            (*pending)->push_back(line);
    }
}

// Writes out what time-critical threads left behind; a busy list is left for the next call.
void write_deferred()
{
    std::vector<std::string> lines;
    if (auto deferred = state().deferred.try_lock(); deferred)
        lines.swap(**deferred);
    for (auto const& line : lines)
        write_out(line);
}

void push_to_ring(std::string line)
{
    if (auto ring = state().ring.lock(); ring)
        (*ring)->push(std::move(line));
}

}  // namespace

void debug_log(std::string_view message)
{
    try {
        auto line = format_log_line(elapsed_ms(), message);
        write_deferred();
        write_out(line);
        push_to_ring(std::move(line));
    } catch (...) {
        // Out of memory while formatting: the line is lost, the caller goes on.
    }
}

void debug_log_deferred(std::string_view message)
{
    try {
        auto line = format_log_line(elapsed_ms(), message);
        if (auto deferred = state().deferred.try_lock(); deferred)
            (*deferred)->push_back(line);
        push_to_ring(std::move(line));
    } catch (...) {
    }
}

void init_debug_log(LogLocations const& locations)
{
    auto& s = state();
    auto const candidates = candidate_paths(locations);
    std::vector<std::string> failures;
    for (auto const& path : candidates) {
        std::string error;
        auto file = open_for_append(path, error);
        if (!file) {
            failures.push_back(fmt::format("{}: {}", path.string(), error));
            write_stderr(fmt::format("[DebugLog] Failed to create log at {}\n", failures.back()));
            continue;
        }
        if (auto held = s.file.lock(); held)
            **held = std::move(file);
        if (auto stored = s.path.lock(); stored)
            **stored = path;
        debug_log("=== Tovi Debug Log (new session) ===");
        debug_log(fmt::format("Log file location: {}", path.string()));
        debug_log(fmt::format("Executable: {}", optional_path_notation(locations.executable)));
        debug_log(fmt::format("Working dir: {}", optional_path_notation(locations.working_dir)));
        return;
    }

    auto message =
        fmt::format("Could not create log file. Tried {} paths:\n{}", failures.size(), fmt::join(failures, "\n"));
    write_stderr(fmt::format("[DebugLog] WARNING: {}\n", message));
    if (auto stored = s.error.lock(); stored)
        **stored = std::move(message);
}

void flush_debug_log()
{
    write_deferred();
    auto& s = state();
    auto file = s.file.lock();
    if (!file || !**file)
        return;
    if (auto pending = s.pending.lock(); pending)
        write_pending(***file, **pending);
}

std::vector<std::string> session_log_lines()
{
    auto ring = state().ring.lock();
    if (!ring)
        return {"[ERROR] Failed to lock log buffer"};
    return (*ring)->lines();
}

std::optional<std::filesystem::path> log_path()
{
    auto path = state().path.lock();
    return path ? **path : std::nullopt;
}

std::optional<std::string> log_error()
{
    auto error = state().error.lock();
    return error ? **error : std::nullopt;
}

std::string get_session_log() { return fmt::format("{}", fmt::join(session_log_lines(), "\n")); }

std::expected<std::string, std::string> get_debug_log_path()
{
    if (auto path = log_path())
        return replace_invalid_utf8(path->string());
    if (auto error = log_error())
        return std::unexpected(*error);
    return std::unexpected(std::string("Log file not created (unknown reason)"));
}

}  // namespace tovi::log
