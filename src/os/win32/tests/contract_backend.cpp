// The contract suites on the Win32 API, run under Wine in the test run. What Wine does not
// implement is skipped by name, and only under Wine.

#include "os/testing/contract_backend.h"
#include "os/win32/audio_engine.h"
#include "os/win32/audio_sessions.h"
#include "os/win32/clipboard.h"
#include "os/win32/display.h"
#include "os/win32/input.h"
#include "os/win32/keyboard_hook.h"
#include "os/win32/text.h"
#include "os/win32/ui_automation.h"
#include "os/win32/window_system.h"

#include <windows.h>

#include <future>
#include <thread>

namespace os::test {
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
                CreateWindowExW(0, window_class_name, win32::to_utf16(title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                100, 100, 400, 300, nullptr, nullptr, window_class.hInstance, nullptr);
            if (window)
                SetForegroundWindow(window);
            if (window && field) {
                HWND edit = CreateWindowExW(0, L"EDIT", win32::to_utf16(field->text).c_str(),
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

constexpr std::string_view wine_lacks_ui_automation =
    "Wine lacks UI Automation (CoCreateInstance(CLSID_CUIAutomation): class not registered)";

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class Win32Backend final : public ContractBackend {
public:
    Clipboard* clipboard() override { return &m_clipboard; }
    Input* input() override { return &m_input; }
    KeyboardHook* keyboard_hook() override { return &m_hook; }
    WindowSystem* windows() override { return &m_windows; }
    Display* display() override { return &m_display; }
    AudioEngine* audio_engine() override { return &m_audio; }
    AudioSessions* audio_sessions() override { return &m_audio_sessions; }
    UiAutomation* ui_automation() override { return &m_automation; }

    std::unique_ptr<TestWindow> open_foreground_window(std::string const& title) override
    {
        return std::make_unique<Win32TestWindow>(title);
    }

    std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                std::size_t selection_end) override
    {
        return std::make_unique<Win32TestWindow>("Contract text field",
                                                 TextField{text, selection_start, selection_end});
    }

    std::optional<std::string> lacks(std::string_view test) const override
    {
        static MissingParts const missing_in_wine = {
            {"AudioSessionsContract.OurPlaybackIsASessionWhoseMuteReadsBack",
             "Wine lacks the session enumerator (IAudioSessionManager2::GetSessionEnumerator: E_NOTIMPL)"},
            {"UiAutomationContract.TheFocusedEditShowsItsValueAndSelection", wine_lacks_ui_automation},
            {"UiAutomationContract.TheWindowsControlViewLeadsToItsEdit", wine_lacks_ui_automation},
        };
        if (!under_wine())
            return std::nullopt;
        return reason_for(missing_in_wine, test);
    }

private:
    win32::Clipboard m_clipboard;
    win32::Input m_input;
    win32::KeyboardHook m_hook;
    win32::WindowSystem m_windows;
    win32::Display m_display;
    win32::AudioEngine m_audio;
    win32::AudioSessions m_audio_sessions;
    win32::UiAutomation m_automation;
};

}  // namespace

ContractBackend& contract_backend()
{
    static Win32Backend backend;
    return backend;
}

}  // namespace os::test
