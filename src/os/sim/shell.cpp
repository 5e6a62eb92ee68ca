#include "os/sim/shell.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace tovi::sim {
namespace {

std::string quoted(std::string const& text) { return "\"" + text + "\""; }

std::string classes_key(std::string_view scheme) { return fmt::format(R"(HKCU\Software\Classes\{})", scheme); }

}  // namespace

Registry::Registry(std::filesystem::path root) : m_root(std::move(root)) {}

std::filesystem::path Registry::file(std::string const& key, std::string const& name) const
{
    std::filesystem::path path = m_root;
    std::stringstream parts(key);
    for (std::string part; std::getline(parts, part, '\\');)
        path /= part;
    return path / (name.empty() ? "@" : name);
}

std::optional<std::string> Registry::value(std::string const& key, std::string const& name) const
{
    std::ifstream in(file(key, name), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Registry::set_value(std::string const& key, std::string const& name, std::string const& data)
{
    auto const path = file(key, name);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

bool Registry::remove_value(std::string const& key, std::string const& name)
{
    std::error_code error;
    return std::filesystem::remove(file(key, name), error);
}

std::expected<void, tovi::Error> Shell::open_url(std::string_view url)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return std::unexpected(*std::exchange(m_failure, std::nullopt));
    // As on Windows: without a scheme the shell would open a file or run a program of that name.
    auto const colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2 || !os::is_url_scheme(url.substr(0, colon)))
        return std::unexpected(tovi::Error("Failed to open URL: not a URL"));
    m_urls.emplace_back(url);
    return {};
}

std::expected<void, tovi::Error> Shell::open_folder(std::filesystem::path const& folder)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return std::unexpected(*std::exchange(m_failure, std::nullopt));
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::unexpected(tovi::Error("Failed to open folder: not a folder"));
    m_folders.push_back(folder);
    return {};
}

std::expected<void, tovi::Error> Shell::show_notification(std::string_view title, std::string_view body)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return std::unexpected(*std::exchange(m_failure, std::nullopt));
    m_notifications.push_back({std::string(title), std::string(body)});
    return {};
}

std::vector<Shell::Notification> Shell::notifications() const
{
    std::lock_guard lock(m_mutex);
    return m_notifications;
}

void Shell::fail_next(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(error);
}

std::vector<std::string> Shell::opened_urls() const
{
    std::lock_guard lock(m_mutex);
    return m_urls;
}

std::vector<std::filesystem::path> Shell::opened_folders() const
{
    std::lock_guard lock(m_mutex);
    return m_folders;
}

StartAtLogin::StartAtLogin(Registry& registry, std::filesystem::path executable)
    : m_registry(registry), m_executable(std::move(executable))
{
}

std::optional<tovi::Error> StartAtLogin::take_failure()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

std::expected<bool, tovi::Error> StartAtLogin::is_enabled()
{
    if (auto failure = take_failure())
        return std::unexpected(*failure);
    return m_registry.value(run_key, run_value_name).has_value();
}

// The Run value is one command line: the program's quoted path, then each argument.
std::expected<void, tovi::Error> StartAtLogin::enable(std::vector<std::string> const& arguments)
{
    if (auto failure = take_failure())
        return std::unexpected(*failure);
    std::string command = quoted(m_executable.string());
    for (auto const& argument : arguments)
        command += " " + argument;
    if (!m_registry.set_value(run_key, run_value_name, command))
        return std::unexpected(tovi::Error("Access is denied. (os error 5)"));
    return {};
}

std::expected<void, tovi::Error> StartAtLogin::disable()
{
    if (auto failure = take_failure())
        return std::unexpected(*failure);
    m_registry.remove_value(run_key, run_value_name);
    return {};
}

void StartAtLogin::fail_next(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(error);
}

std::optional<std::string> StartAtLogin::command_line() const { return m_registry.value(run_key, run_value_name); }

UrlSchemes::UrlSchemes(Registry& registry, std::filesystem::path executable)
    : m_registry(registry), m_executable(std::move(executable))
{
}

std::expected<void, tovi::Error> UrlSchemes::register_scheme(std::string_view scheme)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    if (!os::is_url_scheme(scheme))
        return std::unexpected(tovi::Error("Invalid URL scheme"));
    auto const key = classes_key(scheme);
    auto const program = m_executable.string();
    bool const written = m_registry.set_value(key, "", fmt::format("URL:{} protocol", scheme)) &&
                         m_registry.set_value(key, "URL Protocol", "") &&
                         m_registry.set_value(key + R"(\DefaultIcon)", "", program + ",0") &&
                         m_registry.set_value(key + R"(\shell\open\command)", "", quoted(program) + " \"%1\"");
    if (!written)
        return std::unexpected(tovi::Error("Access is denied. (os error 5)"));
    return {};
}

bool UrlSchemes::is_registered(std::string_view scheme)
{
    if (!os::is_url_scheme(scheme))
        return false;
    auto command = m_registry.value(classes_key(scheme) + R"(\shell\open\command)", "");
    return command && command->starts_with(quoted(m_executable.string()));
}

void UrlSchemes::fail_next(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(error);
}

}  // namespace tovi::sim
