#pragma once
// The simulated Windows desktop: every os service, simulated, on one clock. Tests build one, launch
// simulated applications, give one of them (or one of the program's own windows) the foreground,
// hand `services()` to the code under test, act as the user (keys, clipboard, mouse), move the clock,
// and afterwards read what happened: the injection log, the hook's calls and latencies, the
// clipboard's history and what each application received.

#include "base/clock.h"
#include "os/services.h"
#include "os/sim/app.h"
#include "os/sim/audio_engine.h"
#include "os/sim/audio_sessions.h"
#include "os/sim/clipboard.h"
#include "os/sim/display.h"
#include "os/sim/file_system.h"
#include "os/sim/input.h"
#include "os/sim/instance_transport.h"
#include "os/sim/interface_language.h"
#include "os/sim/keyboard_hook.h"
#include "os/sim/known_folders.h"
#include "os/sim/process.h"
#include "os/sim/shell.h"
#include "os/sim/threads.h"
#include "os/sim/ui_automation.h"
#include "os/sim/window_system.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace tovi::sim {

class Desktop final : public os::Services {
public:
    // On a ManualClock of its own, which `clock()` moves.
    Desktop();
    explicit Desktop(tovi::Clock& clock);
    ~Desktop() override;
    Desktop(Desktop const&) = delete;
    Desktop& operator=(Desktop const&) = delete;

    os::Services& services() { return *this; }

    KeyboardHook& keyboard_hook() override { return m_hook; }
    Input& input() override { return m_input; }
    WindowSystem& windows() override { return m_windows; }
    Display& display() override { return m_display; }
    UiAutomation& ui_automation() override { return m_automation; }
    Clipboard& clipboard() override { return m_clipboard; }
    KnownFolders& known_folders() override { return m_folders; }
    Shell& shell() override { return m_shell; }
    StartAtLogin& start_at_login() override { return m_start_at_login; }
    UrlSchemes& url_schemes() override { return m_url_schemes; }
    InterfaceLanguage& interface_language() override { return m_language; }
    AudioEngine& audio_engine() override { return m_audio; }
    AudioSessions& audio_sessions() override { return m_audio_sessions; }
    FileSystem& file_system() override { return m_file_system; }
    Threads& threads() override { return m_stack_threads; }
    Process& process() override { return m_process; }
    InstanceTransport& instance_transport() override { return m_instances; }

    // The clock given at construction; the desktop's own ManualClock when none was.
    tovi::ManualClock& clock();
    std::filesystem::path const& root() const { return m_root; }

    App& launch(AppBlueprint blueprint) { return m_windows.launch(std::move(blueprint)); }
    App& launch_focused(AppBlueprint blueprint);
    void focus(App const& app) { m_windows.focus(app.window()); }
    void focus_own_window(std::string_view label) { m_windows.focus(m_windows.own_window(label)); }
    void focus_nothing() { m_windows.focus(os::no_window); }
    os::WindowHandle own_window(std::string_view label) const { return m_windows.own_window(label); }

private:
    Desktop(std::unique_ptr<tovi::ManualClock> own_clock, tovi::Clock* clock);
    static std::filesystem::path make_root();

    std::unique_ptr<tovi::ManualClock> m_own_clock;
    tovi::Clock& m_clock;
    std::filesystem::path m_root;
    ThreadIds m_threads;
    Clipboard m_clipboard;
    KeyboardHook m_hook;
    WindowSystem m_windows;
    Input m_input;
    Display m_display;
    UiAutomation m_automation;
    KnownFolders m_folders;
    Process m_process;
    InstanceTransport m_instances;
    Registry m_registry;
    Shell m_shell;
    StartAtLogin m_start_at_login;
    UrlSchemes m_url_schemes;
    InterfaceLanguage m_language;
    AudioEngine m_audio;
    AudioSessions m_audio_sessions;
    FileSystem m_file_system;
    Threads m_stack_threads;
};

}  // namespace tovi::sim
