// The Win32 services as a backend of the desktop's and the audio's contract tests, run on Windows or
// under Wine. What Wine does not implement is skipped by name, and only under Wine.

#include "os/contract/desktop_contract.h"
#include "os/win32/audio_engine.h"
#include "os/win32/audio_sessions.h"
#include "os/win32/clipboard.h"
#include "os/win32/display.h"
#include "os/win32/input.h"
#include "os/win32/keyboard_hook.h"
#include "os/win32/ui_automation.h"
#include "os/win32/wide_text.h"
#include "os/win32/window_system.h"

#include <windows.h>

#include <future>
#include <thread>

namespace tovi::os::contract {
namespace {

constexpr wchar_t window_class_name[] = L"ToviContractWindow";

LRESULT CALLBACK test_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
}

// An edit field filling the window, with the keyboard focus.
struct TextField {
    std::string text;
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
};

// A visible top-level window on a thread of its own that serves its messages.
class Win32TestWindow final : public TestWindow {
public:
    explicit Win32TestWindow(std::string const& title, std::optional<TextField> field = std::nullopt)
    {
        std::promise<HWND> opened;
        m_thread = std::thread([&] {
            WNDCLASSW window_class{};
            window_class.lpfnWndProc = test_window_procedure;
            window_class.hInstance = GetModuleHandleW(nullptr);
            window_class.lpszClassName = window_class_name;
            RegisterClassW(&window_class);  // a second window finds it registered
            HWND window =
                CreateWindowExW(0, window_class_name, win32::to_wide(title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                100, 100, 400, 300, nullptr, nullptr, window_class.hInstance, nullptr);
            if (window)
                SetForegroundWindow(window);
            if (window && field) {
                HWND edit = CreateWindowExW(0, L"EDIT", win32::to_wide(field->text).c_str(),
                                            WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 300, 30, window,
                                            nullptr, window_class.hInstance, nullptr);
                SetFocus(edit);
                SendMessageW(edit, EM_SETSEL, field->selection_start, field->selection_end);
            }
            opened.set_value(window);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
        });
        HWND window = opened.get_future().get();
        handle = static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
        class_name = win32::to_utf8(window_class_name);
        process = GetCurrentProcessId();
    }
    ~Win32TestWindow() override
    {
        // WM_CLOSE destroys it, and its destruction ends the thread's loop.
        PostMessageW(reinterpret_cast<HWND>(raw(handle)), WM_CLOSE, 0, 0);
        m_thread.join();
    }

private:
    std::thread m_thread;
};

class Win32TestDesktop final : public TestDesktop {
public:
    WindowSystem& windows() override { return m_windows; }
    UiAutomation& ui_automation() override { return m_automation; }
    std::unique_ptr<TestWindow> open_window(std::string const& title) override
    {
        return std::make_unique<Win32TestWindow>(title);
    }
    std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                std::size_t selection_end) override
    {
        return std::make_unique<Win32TestWindow>("Contract text field",
                                                 TextField{text, selection_start, selection_end});
    }

private:
    win32::WindowSystem m_windows;
    win32::UiAutomation m_automation;
};

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

std::string_view backend_name() { return "win32"; }

// What Wine 8.0 does not implement, each found by running the suites under it.
std::optional<std::string> backend_lacks(std::string_view feature)
{
    if (!under_wine())
        return std::nullopt;
    if (feature == "UI Automation client")
        return "Wine registers no CLSID_CUIAutomation (CoCreateInstance: class not registered)";
    if (feature == "an audio session for its own playback")
        return "Wine's IAudioSessionManager2::GetSessionEnumerator answers E_NOTIMPL";
    return std::nullopt;
}

std::shared_ptr<os::Clipboard> make_clipboard(Scratch const&) { return std::make_shared<win32::Clipboard>(); }
// From a thread of its own with no window, as another program would: its GetClipboardData sends our
// owner window WM_RENDERFORMAT for the promised text.
std::optional<std::string> paste_as_application(os::Clipboard&)
{
    std::optional<std::string> text;
    std::thread([&] {
        for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto const* units = static_cast<wchar_t const*>(GlobalLock(data))) {
                text = win32::to_utf8(units);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }).join();
    return text;
}

Keyboard make_keyboard(Scratch const&)
{
    return {std::make_shared<win32::KeyboardHook>(), std::make_shared<win32::Input>()};
}
std::shared_ptr<TestDesktop> make_test_desktop(Scratch const&) { return std::make_shared<Win32TestDesktop>(); }
std::shared_ptr<os::Display> make_display(Scratch const&) { return std::make_shared<win32::Display>(); }
std::shared_ptr<os::AudioEngine> make_audio_engine(Scratch const&) { return std::make_shared<win32::AudioEngine>(); }
std::shared_ptr<os::AudioSessions> make_audio_sessions(Scratch const&)
{
    return std::make_shared<win32::AudioSessions>();
}

}  // namespace tovi::os::contract
