#include "os/win32/shell.h"

#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/system_error.h"
#include "os/win32/wide_text.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <objbase.h>
#include <shellapi.h>

namespace os::win32 {
namespace {

// ShellExecuteExW may hand the target to a handler through COM, on a single-threaded apartment.
std::expected<void, std::error_code> shell_open(std::wstring const& target)
{
    auto const com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{.cbSize = sizeof(SHELLEXECUTEINFOW),
                           .fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI,
                           .lpVerb = L"open",
                           .lpFile = target.c_str(),
                           .nShow = SW_SHOWNORMAL};
    std::expected<void, std::error_code> opened;
    if (!ShellExecuteExW(&info))
        opened = std::unexpected(last_error());
    if (SUCCEEDED(com))
        CoUninitialize();
    return opened;
}

std::wstring classes_key(std::string_view scheme) { return LR"(Software\Classes\)" + to_wide(scheme); }

tovi::Error registry_failure(std::error_code error) { return error_text("", error); }

}  // namespace

std::expected<void, tovi::Error> Shell::open_url(std::string_view url)
{
    auto const colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2 || !is_url_scheme(url.substr(0, colon)))
        return std::unexpected(tovi::Error("Failed to open URL: not a URL"));
    if (auto opened = shell_open(to_wide(url)); !opened)
        return std::unexpected(error_text("Failed to open URL", opened.error()));
    return {};
}

std::expected<void, tovi::Error> Shell::open_folder(std::filesystem::path const& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::unexpected(tovi::Error("Failed to open folder: not a folder"));
    if (auto opened = shell_open(std::filesystem::absolute(folder, error).wstring()); !opened)
        return std::unexpected(error_text("Failed to open folder", opened.error()));
    return {};
}

StartAtLogin::StartAtLogin(std::filesystem::path executable, std::string name)
    : m_executable(std::move(executable)), m_name(to_wide(name))
{
}

std::expected<bool, tovi::Error> StartAtLogin::is_enabled()
{
    auto const value = registry::string_value(run_key, m_name);
    if (!value)
        return std::unexpected(registry_failure(value.error()));
    // Task Manager marks an entry turned off with an odd first byte (2: on, 3: off).
    auto const approval = registry::first_byte(startup_approved_key, m_name);
    return value->has_value() && !(approval && (*approval & 1));
}

std::expected<void, tovi::Error> StartAtLogin::enable(std::vector<std::string> const& arguments)
{
    std::vector<std::wstring> line{m_executable.wstring()};
    for (auto const& argument : arguments)
        line.push_back(to_wide(argument));
    if (auto set = registry::set_string(run_key, m_name, command_line(line)); !set)
        return std::unexpected(registry_failure(set.error()));
    if (auto cleared = registry::remove_value(startup_approved_key, m_name); !cleared)
        return std::unexpected(registry_failure(cleared.error()));
    return {};
}

std::expected<void, tovi::Error> StartAtLogin::disable()
{
    if (auto removed = registry::remove_value(run_key, m_name); !removed)
        return std::unexpected(registry_failure(removed.error()));
    return {};
}

UrlSchemes::UrlSchemes(std::filesystem::path executable) : m_executable(std::move(executable)) {}

std::wstring UrlSchemes::open_command() const { return command_line({m_executable.wstring()}) + L" \"%1\""; }

std::expected<void, tovi::Error> UrlSchemes::register_scheme(std::string_view scheme)
{
    if (!is_url_scheme(scheme))
        return std::unexpected(tovi::Error("Invalid URL scheme"));
    auto const key = classes_key(scheme);
    auto const program = m_executable.wstring();
    for (auto const& [subkey, name, value] : {
             std::tuple<std::wstring, std::wstring, std::wstring>{L"", L"", L"URL:" + to_wide(scheme) + L" protocol"},
             {L"", L"URL Protocol", L""},
             {LR"(\DefaultIcon)", L"", program + L",0"},
             {LR"(\shell\open\command)", L"", open_command()},
         }) {
        if (auto set = registry::set_string(key + subkey, name, value); !set)
            return std::unexpected(registry_failure(set.error()));
    }
    return {};
}

bool UrlSchemes::is_registered(std::string_view scheme)
{
    if (!is_url_scheme(scheme))
        return false;
    auto const command = registry::string_value(classes_key(scheme) + LR"(\shell\open\command)", L"");
    return command && *command && **command == open_command();
}

}  // namespace os::win32
