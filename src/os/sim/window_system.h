#pragma once
// The simulated desktop's windows: simulated applications, the program's own windows (one per
// label, all on the thread that built the desktop, in the program's own process) and which of
// them has the foreground. Keys that pass the hook arrive here and go to the foreground window; an
// Alt press and release with no other key between puts that window into menu mode (SC_KEYMENU),
// through the window procedure chain for the program's own windows, which can be subclassed.
// Not modelled: child windows, z-order, message queues of simulated applications (a posted message
// is handled at once, on the posting thread).

#include "base/clock.h"
#include "os/sim/app.h"
#include "os/sim/clipboard.h"
#include "os/sim/threads.h"
#include "os/window_system.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::sim {

// The labels of the program's own windows.
inline constexpr std::string_view own_window_labels[] = {"main",         "toast",       "result",
                                                         "login-prompt", "feature-tip", "onboarding"};
inline constexpr os::ProcessId own_process_id = 1000;
inline constexpr char const* own_image_path = R"(C:\Program Files\Tovi\tovi.exe)";

class WindowSystem final : public os::WindowSystem {
public:
    WindowSystem(ThreadIds& threads, Clipboard& clipboard, tovi::Clock& clock);
    ~WindowSystem() override;

    os::WindowHandle foreground_window() override;
    bool set_foreground_window(os::WindowHandle window) override;
    os::ThreadAndProcess window_thread_process_id(os::WindowHandle window) override;
    os::ProcessId current_process_id() override { return own_process_id; }
    std::string class_name(os::WindowHandle window, std::size_t capacity) override;
    std::string window_text(os::WindowHandle window, std::size_t capacity) override;
    std::optional<std::string> process_image_path(os::ProcessId process) override;
    std::optional<os::Rect> client_rect(os::WindowHandle window) override;
    bool post_message(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                      std::intptr_t lparam) override;
    std::optional<os::GuiThreadInfo> gui_thread_info(os::ThreadId thread) override;
    os::WindowProcedure set_window_procedure(os::WindowHandle window, os::WindowProcedure procedure) override;
    std::intptr_t call_window_procedure(os::WindowProcedure previous, os::WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t default_window_procedure(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) override;
    std::optional<std::intptr_t> window_long(os::WindowHandle window, int index) override;
    std::optional<std::intptr_t> set_window_long(os::WindowHandle window, int index, std::intptr_t value) override;

    // The desktop's side.
    App& launch(AppBlueprint blueprint);
    void focus(os::WindowHandle window);  // no_window: nothing has the foreground
    os::WindowHandle own_window(std::string_view label) const;
    std::shared_ptr<App> app(os::WindowHandle window) const;
    std::shared_ptr<App> foreground_app() const;
    bool foreground_is_elevated() const;
    // A key or typed character that passed the hook, for the foreground window.
    void deliver_key(std::uint32_t message, std::uint32_t vk, bool injected, std::uintptr_t extra_info,
                     Modifiers modifiers);
    void deliver_char(char32_t character, bool injected, std::uintptr_t extra_info);
    // SendMessage to one of the program's own windows, through its procedure chain.
    std::intptr_t send_message(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam);
    // What the program's own window `label` received and how often it entered menu mode.
    std::vector<Received> received_by(std::string_view label) const;
    int menu_mode_entries(std::string_view label) const;
    void fail_next_subclass();

private:
    struct OwnWindow {
        std::string label = {};
        os::WindowProcedure procedure = nullptr;
        std::intptr_t extended_style = 0;
        std::vector<Received> received = {};
        int menu_modes = 0;
    };

    OwnWindow* own_locked(os::WindowHandle window);
    OwnWindow const* own_locked(os::WindowHandle window) const;
    os::WindowHandle own_window_locked(std::string_view label) const;

    ThreadIds& m_threads;
    Clipboard& m_clipboard;
    tovi::Clock& m_clock;
    os::ThreadId const m_main_thread;
    mutable std::mutex m_mutex;
    std::map<os::WindowHandle, std::shared_ptr<App>> m_apps;
    std::map<os::WindowHandle, OwnWindow> m_own;
    os::WindowHandle m_foreground = os::no_window;
    bool m_alt_alone = false;       // Alt went down and no other key since
    bool m_menu_on_alt_up = false;  // the Alt key-up being delivered completes an Alt tap
    bool m_fail_next_subclass = false;
    os::ProcessId m_next_process = 2000;
    os::ThreadId m_next_thread = 5000;
};

}  // namespace tovi::sim
