#pragma once
// The desktop's handlers on Linux: URLs and folders open through xdg-open, started directly with
// the URL as one argument (never through a command shell); start at login is an XDG autostart
// entry; a URL scheme is a desktop entry declaring x-scheme-handler/<scheme>, made the user's
// default in mimeapps.list; a notification goes to the desktop's notification service on the
// session bus (os/linux/notifications.h). Any thread.

#include "os/linux/environment.h"
#include "os/shell.h"

#include <filesystem>
#include <string>

namespace tovi::os::lnx {

class Shell final : public os::Shell {
public:
    // `app_name` names the program in its notifications.
    explicit Shell(std::filesystem::path opener = "xdg-open", std::string app_name = "Tovi",
                   Environment environment = process_environment);
    std::expected<void, tovi::Error> open_url(std::string_view url) override;
    std::expected<void, tovi::Error> open_folder(std::filesystem::path const& folder) override;
    std::expected<void, tovi::Error> show_notification(std::string_view title, std::string_view body) override;

private:
    std::expected<void, tovi::Error> spawn_opener(std::string const& target);
    std::filesystem::path m_opener;
    std::string m_app_name;
    Environment m_environment;
};

// `name` names the entry ("Tovi") and `comment` describes it; `id` names its file ("com.tovi.app"
// gives com.tovi.app.desktop).
class StartAtLogin final : public os::StartAtLogin {
public:
    StartAtLogin(Environment environment, std::filesystem::path executable, std::string id, std::string name,
                 std::string comment);
    std::expected<bool, tovi::Error> is_enabled() override;
    std::expected<void, tovi::Error> enable(std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> disable() override;

private:
    std::expected<std::filesystem::path, tovi::Error> entry_path() const;
    Environment m_environment;
    std::filesystem::path m_executable;
    std::string m_id;
    std::string m_name;
    std::string m_comment;
};

class UrlSchemes final : public os::UrlSchemes {
public:
    UrlSchemes(Environment environment, std::filesystem::path executable, std::string id, std::string name,
               std::string comment);
    std::expected<void, tovi::Error> register_scheme(std::string_view scheme) override;
    bool is_registered(std::string_view scheme) override;

private:
    std::string entry_name(std::string_view scheme) const;
    std::string entry_content(std::string_view scheme) const;
    Environment m_environment;
    std::filesystem::path m_executable;
    std::string m_id;
    std::string m_name;
    std::string m_comment;
};

}  // namespace tovi::os::lnx
