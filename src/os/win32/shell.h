#pragma once
// The desktop's handlers on Windows: URLs and folders open with ShellExecuteExW's "open" verb;
// start at login is a value of the current user's Run key; a URL scheme is the current user's
// class key for it (HKCU\Software\Classes\<scheme>) with the program as its open command.
// Any thread.

#include "os/shell.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tovi::os::win32 {

class Shell final : public os::Shell {
public:
    // Only a URL with a scheme of two or more characters: ShellExecuteExW would run a program or
    // open a file named by anything else ("calc", "C:\x.exe").
    std::expected<void, tovi::Error> open_url(std::string_view url) override;
    std::expected<void, tovi::Error> open_folder(std::filesystem::path const& folder) override;
    Shell();
    ~Shell() override;
    Shell(Shell const&) = delete;
    Shell& operator=(Shell const&) = delete;
    // A balloon of the program's icon in the notification area, which the first notification puts
    // there (and keeps there, through Explorer restarts, until the Shell goes). The title is cut to
    // 63 UTF-16 units and the body to 255, what the balloon holds.
    std::expected<void, tovi::Error> show_notification(std::string_view title, std::string_view body) override;

private:
    class NotificationIcon;
    std::mutex m_mutex;
    std::unique_ptr<NotificationIcon> m_icon;
};

inline constexpr wchar_t const* run_key = LR"(Software\Microsoft\Windows\CurrentVersion\Run)";
// Where Task Manager's "Startup apps" records an entry the user turned off.
inline constexpr wchar_t const* startup_approved_key =
    LR"(Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)";

// `name` is the Run value's name ("Tovi"); `executable` the program it starts.
class StartAtLogin final : public os::StartAtLogin {
public:
    StartAtLogin(std::filesystem::path executable, std::string name);
    // Present and not turned off by the user in Task Manager.
    std::expected<bool, tovi::Error> is_enabled() override;
    // Also clears the user's "turned off" mark: turning it on here overrides Task Manager.
    std::expected<void, tovi::Error> enable(std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> disable() override;

private:
    std::filesystem::path m_executable;
    std::wstring m_name;
};

class UrlSchemes final : public os::UrlSchemes {
public:
    explicit UrlSchemes(std::filesystem::path executable);
    std::expected<void, tovi::Error> register_scheme(std::string_view scheme) override;
    bool is_registered(std::string_view scheme) override;

private:
    std::wstring open_command() const;
    std::filesystem::path m_executable;
};

}  // namespace tovi::os::win32
