#include "lib/stored_session.h"

#include "lib/app_state.h"
#include "lib/platform.h"
#include "lib/service_wiring.h"
#include "lib/settings_commands.h"
#include "lib/startup.h"
#include "log/debug_log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace tovi {
namespace {

// The pages keep a few settings there; anything this large is not their file.
constexpr std::uintmax_t settings_file_limit = 1024 * 1024;

std::optional<std::string> non_empty_string(nlohmann::json const& object, std::string_view key)
{
    auto const found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get_ref<std::string const&>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::optional<StoredSession> read_stored_session(std::filesystem::path const& settings_file)
{
    std::error_code error;
    // A link could lend the program a file the user never stored there.
    if (std::filesystem::symlink_status(settings_file, error).type() != std::filesystem::file_type::regular)
        return std::nullopt;
    auto const size = std::filesystem::file_size(settings_file, error);
    if (error || size > settings_file_limit)
        return std::nullopt;
    std::ifstream in(settings_file, std::ios::binary);
    std::string const text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof())
        return std::nullopt;
    auto const values = nlohmann::json::parse(text, nullptr, false);
    if (!values.is_object())
        return std::nullopt;
    auto sid = non_empty_string(values, stored_sid_key);
    auto uid = non_empty_string(values, stored_uid_key);
    if (!sid || !uid)
        return std::nullopt;
    return StoredSession{std::move(*sid), std::move(*uid)};
}

std::expected<void, Error> setup_without_pages(framework::AppHandle const& app)
{
    if (auto done = setup(app); !done)
        return done;
    auto& state = app_state(app);
    // The address is set before the session, so the session never travels anywhere else. It is
    // the build's own unless the context accepted a test site on this computer.
    auto const address = app.context().site_url.value_or(TOVI_SITE_BASE_URL);
    if (!set_api_base_url(state, address))
        return {};  // logged; with no acceptable address the session stays unset
    auto const folder = store_folder(platform_of(app).os.known_folders());
    auto const session = folder.empty() ? std::nullopt : read_stored_session(folder / settings_file_name);
    if (!session) {
        debug_log("[App] No session in the settings file: signed out");
        return {};
    }
    debug_log("[App] Session restored from the settings file");
    (void)set_auth_sid(state, session->sid, session->uid);
    return {};
}

}  // namespace tovi
