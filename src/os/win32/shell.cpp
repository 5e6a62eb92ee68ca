#include "os/win32/shell.h"

#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/system_error.h"
#include "os/win32/wide_text.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <thread>

namespace tovi::os::win32 {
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

// The program's icon in the notification area, owned by a hidden window that a thread of its own
// serves: the shell sends that window the icon's events, and "TaskbarCreated" when Explorer starts
// again with an empty notification area.
class Shell::NotificationIcon {
public:
    NotificationIcon()
    {
        std::promise<HWND> started;
        auto window = started.get_future();
        m_thread = std::thread([&started] {
            WNDCLASSW window_class{};
            window_class.lpfnWndProc = procedure;
            window_class.hInstance = GetModuleHandleW(nullptr);
            window_class.lpszClassName = class_name;
            RegisterClassW(&window_class);  // fails harmlessly when another Shell registered it first
            // A top-level window that is never shown: message-only windows get no "TaskbarCreated".
            HWND window = CreateWindowExW(0, class_name, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          window_class.hInstance, nullptr);
            started.set_value(window);
            if (!window)
                return;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
        });
        m_window = window.get();
        if (!m_window) {
            m_thread.join();
            return;
        }
        m_added = add(m_window);
    }
    ~NotificationIcon()
    {
        if (!m_window)
            return;
        auto data = icon_data(m_window);
        Shell_NotifyIconW(NIM_DELETE, &data);
        // WM_CLOSE destroys the window, and its WM_DESTROY ends the thread's loop.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    NotificationIcon(NotificationIcon const&) = delete;
    NotificationIcon& operator=(NotificationIcon const&) = delete;

    std::expected<void, tovi::Error> show(std::wstring const& title, std::wstring const& body)
    {
        if (!m_window)
            return std::unexpected(error_text("Cannot show the notification: no window for its icon", last_error()));
        // The shell may have been away when the icon was first added.
        if (!m_added)
            m_added = add(m_window);
        if (!m_added)
            return std::unexpected(tovi::Error("Cannot show the notification: the notification area took no icon "
                                               "(is the desktop's shell running?)"));
        auto data = icon_data(m_window);
        data.uFlags = NIF_INFO;
        data.dwInfoFlags = NIIF_INFO;
        copy_cut(title, data.szInfoTitle);
        copy_cut(body, data.szInfo);
        if (!Shell_NotifyIconW(NIM_MODIFY, &data))
            return std::unexpected(tovi::Error("Cannot show the notification: the notification area refused it"));
        return {};
    }

private:
    static constexpr wchar_t class_name[] = L"ToviNotificationIcon";
    static constexpr UINT icon_id = 1;

    static NOTIFYICONDATAW icon_data(HWND window)
    {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window;
        data.uID = icon_id;
        return data;
    }

    static bool add(HWND window)
    {
        auto data = icon_data(window);
        data.uFlags = NIF_ICON | NIF_TIP;
        // The program's own icon when it has one, else the system's application icon.
        data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        if (!data.hIcon)
            data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
        lstrcpynW(data.szTip, L"Tovi", static_cast<int>(std::size(data.szTip)));
        if (!Shell_NotifyIconW(NIM_ADD, &data))
            return false;
        data.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &data);
        return true;
    }

    // Cut to the field, never between the two halves of a surrogate pair.
    template <std::size_t size>
    static void copy_cut(std::wstring_view text, wchar_t (&field)[size])
    {
        auto cut = text.substr(0, size - 1);
        if (cut.size() < text.size() && !cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF)
            cut.remove_suffix(1);
        std::ranges::copy(cut, field);
        field[cut.size()] = L'\0';
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        static UINT const taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        if (message == taskbar_created && taskbar_created != 0) {
            add(window);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::thread m_thread;
    HWND m_window = nullptr;
    bool m_added = false;
};

Shell::Shell() = default;
Shell::~Shell() = default;

std::expected<void, tovi::Error> Shell::show_notification(std::string_view title, std::string_view body)
{
    std::lock_guard lock(m_mutex);
    if (!m_icon)
        m_icon = std::make_unique<NotificationIcon>();
    return m_icon->show(to_wide(title), to_wide(body));
}

}  // namespace tovi::os::win32
