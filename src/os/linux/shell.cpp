#include "os/linux/shell.h"

#include "os/linux/desktop_entry.h"
#include "os/linux/notifications.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace tovi::os::lnx {
namespace {

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

Shell::Shell(std::filesystem::path opener, std::string app_name, Environment environment)
    : m_opener(std::move(opener)), m_app_name(std::move(app_name)), m_environment(std::move(environment))
{
}

std::expected<void, tovi::Error> Shell::show_notification(std::string_view title, std::string_view body)
{
    auto const bus = session_bus_address(m_environment);
    if (!bus)
        return std::unexpected(tovi::Error("No notification service is running: no session bus"));
    return notify_on_bus(*bus, m_app_name, title, body);
}

std::expected<void, tovi::Error> Shell::open_url(std::string_view url)
{
    // A leading "-" would reach the opener as an option instead of a URL.
    if (url.empty() || url.starts_with('-'))
        return std::unexpected(tovi::Error("Failed to open URL: not a URL"));
    return spawn_opener(std::string(url));
}

std::expected<void, tovi::Error> Shell::open_folder(std::filesystem::path const& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::unexpected(tovi::Error("Failed to open folder: not a folder"));
    return spawn_opener(std::filesystem::absolute(folder, error).string());
}

std::expected<void, tovi::Error> Shell::spawn_opener(std::string const& target)
{
    std::string program = m_opener.string();
    std::vector<char*> argv{program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    int const failed = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        return std::unexpected(tovi::Error(fmt::format("Failed to start {}: {}", program, std::strerror(failed))));
    // The opener may keep running while the handler it started does; collect it without waiting here.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return {};
}

StartAtLogin::StartAtLogin(Environment environment, std::filesystem::path executable, std::string id, std::string name,
                           std::string comment)
    : m_environment(std::move(environment)), m_executable(std::move(executable)), m_id(std::move(id)),
      m_name(std::move(name)), m_comment(std::move(comment))
{
}

std::expected<std::filesystem::path, tovi::Error> StartAtLogin::entry_path() const
{
    auto config = xdg_directory(m_environment, "XDG_CONFIG_HOME", ".config");
    if (!config)
        return std::unexpected(tovi::Error("No home folder for the autostart entry"));
    return *config / "autostart" / (m_id + ".desktop");
}

std::expected<bool, tovi::Error> StartAtLogin::is_enabled()
{
    auto path = entry_path();
    if (!path)
        return std::unexpected(path.error());
    std::error_code error;
    if (!std::filesystem::exists(*path, error))
        return false;
    return ini_value(read_file(*path), "Desktop Entry", "Hidden") != "true";
}

std::expected<void, tovi::Error> StartAtLogin::enable(std::vector<std::string> const& arguments)
{
    auto path = entry_path();
    if (!path)
        return std::unexpected(path.error());
    auto command = exec_argument(m_executable.string());
    if (!command)
        return std::unexpected(command.error());
    std::string exec = *command;
    for (auto const& argument : arguments) {
        auto quoted = exec_argument(argument);
        if (!quoted)
            return std::unexpected(quoted.error());
        exec += " " + *quoted;
    }
    auto const content = fmt::format("[Desktop Entry]\nType=Application\nName={}\nComment={}\nExec={}\nTerminal=false\n"
                                     "X-GNOME-Autostart-enabled=true\n",
                                     m_name, m_comment, exec);
    return write_file_atomically(*path, content);
}

std::expected<void, tovi::Error> StartAtLogin::disable()
{
    auto path = entry_path();
    if (!path)
        return std::unexpected(path.error());
    std::error_code error;
    std::filesystem::remove(*path, error);
    if (error)
        return std::unexpected(tovi::Error(fmt::format("Failed to remove the autostart entry: {}", error.message())));
    return {};
}

UrlSchemes::UrlSchemes(Environment environment, std::filesystem::path executable, std::string id, std::string name,
                       std::string comment)
    : m_environment(std::move(environment)), m_executable(std::move(executable)), m_id(std::move(id)),
      m_name(std::move(name)), m_comment(std::move(comment))
{
}

std::string UrlSchemes::entry_name(std::string_view scheme) const
{
    return fmt::format("{}-{}-handler.desktop", m_id, scheme);
}

std::string UrlSchemes::entry_content(std::string_view scheme) const
{
    auto const program = exec_argument(m_executable.string());
    return fmt::format("[Desktop Entry]\nType=Application\nName={}\nComment={}\nExec={} %u\nTerminal=false\n"
                       "NoDisplay=true\nMimeType=x-scheme-handler/{};\n",
                       m_name, m_comment, program.value_or("\"\""), scheme);
}

std::expected<void, tovi::Error> UrlSchemes::register_scheme(std::string_view scheme)
{
    // The scheme becomes part of a file name and of a key: only what a URL scheme may hold.
    if (!is_url_scheme(scheme))
        return std::unexpected(tovi::Error("Invalid URL scheme"));
    if (!exec_argument(m_executable.string()))
        return std::unexpected(tovi::Error("The program's path cannot be written to a desktop entry"));
    auto data = xdg_directory(m_environment, "XDG_DATA_HOME", ".local/share");
    auto config = xdg_directory(m_environment, "XDG_CONFIG_HOME", ".config");
    if (!data || !config)
        return std::unexpected(tovi::Error("No home folder for the URL scheme registration"));
    if (auto written = write_file_atomically(*data / "applications" / entry_name(scheme), entry_content(scheme));
        !written)
        return written;
    auto const mimeapps = *config / "mimeapps.list";
    auto const key = fmt::format("x-scheme-handler/{}", scheme);
    auto text = read_file(mimeapps);
    text = set_ini_value(text, "Default Applications", key, entry_name(scheme));
    text = set_ini_value(text, "Added Associations", key, entry_name(scheme) + ";");
    return write_file_atomically(mimeapps, text);
}

bool UrlSchemes::is_registered(std::string_view scheme)
{
    if (!is_url_scheme(scheme))
        return false;
    auto data = xdg_directory(m_environment, "XDG_DATA_HOME", ".local/share");
    auto config = xdg_directory(m_environment, "XDG_CONFIG_HOME", ".config");
    if (!data || !config)
        return false;
    auto const key = fmt::format("x-scheme-handler/{}", scheme);
    return ini_value(read_file(*config / "mimeapps.list"), "Default Applications", key) == entry_name(scheme) &&
           read_file(*data / "applications" / entry_name(scheme)) == entry_content(scheme);
}

}  // namespace tovi::os::lnx
