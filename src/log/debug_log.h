#pragma once
// The debug log every module writes to, from any thread. A line goes to the standard error stream,
// to the log file once init_debug_log has opened one, and to an in-memory ring of the newest lines
// that the web UI fetches. Logging never fails and never waits for the file: a line that finds the
// file busy is held back and written by the next line or by flush_debug_log.
//
// Lines never carry the user's text, session ids, tickets or cookies: log lengths and presence.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::log {

inline constexpr std::size_t ring_capacity = 500;
inline constexpr std::string_view log_file_name = "tovi-debug.log";
// The core's own folder under the local application-data folder (the log, the update marker).
inline constexpr std::string_view app_data_folder_name = "com.tovi.app";

// Where the log file may go, most preferred first. The caller resolves these from the known folders.
struct LogLocations {
    std::optional<std::filesystem::path> local_app_data = {};  // the per-user local application-data folder
    std::optional<std::filesystem::path> executable = {};      // the running program's file
    std::optional<std::filesystem::path> profile = {};         // the user's home folder
    std::filesystem::path temp = {};                           // always present
    std::optional<std::filesystem::path> working_dir = {};     // named in the header only
};

void debug_log(std::string_view message);
// For threads that must not touch a file or a pipe (the keyboard hook): the line goes to the ring at
// once and reaches the standard error stream and the file with the next ordinary line or the flush.
void debug_log_deferred(std::string_view message);
void init_debug_log(LogLocations const& locations);
void flush_debug_log();

std::vector<std::string> session_log_lines();
std::optional<std::filesystem::path> log_path();
std::optional<std::string> log_error();

// Command bodies: the ring joined by "\n"; the log file's path or why there is none.
std::string get_session_log();
std::expected<std::string, std::string> get_debug_log_path();

// A message longer than this is cut there (at a character boundary) and marked, so that one huge
// text (a service's error page, say) cannot flood the file, the ring and the pages that read it.
inline constexpr std::size_t log_message_limit = 4096;  // bytes

// "[" + elapsed milliseconds padded to eight digits + "ms] " + message, cut to log_message_limit,
// with its control characters escaped.
std::string format_log_line(std::int64_t elapsed_ms, std::string_view message);
// Every line of the log is one line, whatever a logged value holds (a service's answer fields, a
// path): line breaks and other control characters become \n, \r, \t, \xNN; C1 controls and the
// Unicode line and paragraph separators \uNNNN. Nothing else changes, backslashes included.
std::string escape_controls(std::string_view text);

}  // namespace tovi::log

namespace tovi {
using log::debug_log;
}
