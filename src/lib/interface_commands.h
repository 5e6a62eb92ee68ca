#pragma once
// Commands whose whole behaviour is a constant, a flag, a log line or a file write. They run on the
// main thread.

#include "lib/app_state.h"
#include "os/file_system.h"

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace tovi {

inline constexpr std::string_view app_version = "0.1.20";

// Whether this process was launched by the start-at-login entry; set once during setup.
extern std::atomic<bool> IS_AUTOSTART_LAUNCH;

bool can_paste_to_focused();
std::string check_app_location_cmd();
bool check_microphone_granted();
std::expected<void, std::string> cleanup_all_app_data_cmd();
void clear_processing(AppState& state);
std::string get_app_version();
std::string greet(std::string const& name);
bool is_autostart_launch();
void log_from_frontend(std::string const& message);
void request_microphone_permission();
void set_onboarding_mode(AppState& state, bool enabled);

// Answers whether the user picked this path in a save dialog of ours.
using IsChosenPath = std::function<bool(std::filesystem::path const&)>;

// Writes `content` to `path` as one replace (os::FileSystem::replace_file), so a failed write never
// leaves a half-written file. Only paths the user chose in a save dialog are written. A system error
// reads "{description} (os error {code})".
std::expected<void, std::string> write_text_file(os::FileSystem& files, std::string const& path,
                                                 std::string const& content, IsChosenPath const& is_chosen);

}  // namespace tovi
