#pragma once
// A program without pages (the Windows build, whose host shows none) still needs what the main
// page hands the core at start: the service's address and the signed-in session. setup_without_pages
// takes them itself, on the main thread, once: the address the build names (or the test site on
// this computer the context accepted), and the session the pages back up in their settings file.

#include "framework/app.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// The pages' settings file in the store folder, and its two keys that back the session up.
inline constexpr std::string_view settings_file_name = "settings.json";
inline constexpr std::string_view stored_sid_key = "auth_sid";
inline constexpr std::string_view stored_uid_key = "auth_uid";

struct StoredSession {
    std::string sid;
    std::string uid;
};

// The session backed up in `settings_file`: both keys non-empty strings in a regular file (not a
// link) that holds one JSON object; none otherwise, as the pages restore nothing then either.
std::optional<StoredSession> read_stored_session(std::filesystem::path const& settings_file);

// setup, then the main page's start for a program without pages. Only the user's own settings file
// gives a session; the session only ever goes to an address the core would accept from a page.
std::expected<void, Error> setup_without_pages(framework::AppHandle const& app);

}  // namespace tovi
