#include "lib/interface_commands.h"

#include "framework/plugins/paths.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <system_error>

namespace tovi {

std::atomic<bool> IS_AUTOSTART_LAUNCH{false};

bool can_paste_to_focused()
{
    debug_log("[can_paste] Always returning true - will attempt paste");
    return true;
}

std::string check_app_location_cmd() { return "normal"; }

bool check_microphone_granted() { return true; }

std::expected<void, std::string> cleanup_all_app_data_cmd()
{
    // The clean-up exists only on another desktop system; here the command always refuses.
    return std::unexpected(std::string("此命令仅在 macOS 上可用"));
}

void clear_processing(AppState& state)
{
    debug_log("[clear_processing] Processing complete, unlocking");
    state.is_processing = false;
}

std::string get_app_version() { return std::string(app_version); }

std::string greet(std::string const& name) { return fmt::format("Hello, {}! Welcome to Tovi.", name); }

bool is_autostart_launch() { return IS_AUTOSTART_LAUNCH; }

void log_from_frontend(std::string const& message) { debug_log(fmt::format("[Frontend] {}", message)); }

void request_microphone_permission() {}

void set_onboarding_mode(AppState& state, bool enabled)
{
    state.onboarding_mode = enabled;
    debug_log(fmt::format("[Onboarding] Mode set to: {}", enabled));
}

namespace {

std::string describe(std::error_code error)
{
    if (error.category() == os::file_write_category())
        return error.message();
    return fmt::format("{} (os error {})", error.message(), error.value());
}

}  // namespace

std::expected<void, std::string> write_text_file(os::FileSystem& files, std::string const& path,
                                                 std::string const& content, IsChosenPath const& is_chosen)
{
    // NOTE: a page may only write where the user pointed a save dialog; any other path would let
    // page content overwrite arbitrary files. The page's text is UTF-8, whatever the system's narrow
    // encoding is.
    std::error_code error;
    auto const target = std::filesystem::absolute(framework::plugins::utf8_path(path), error);
    if (error || !is_chosen(target))
        return std::unexpected(fmt::format("Refusing to write {}: the file was not chosen in a save dialog", path));
    if (auto replaced = files.replace_file(target, content); !replaced)
        return std::unexpected(describe(replaced.error()));
    return {};
}

}  // namespace tovi
