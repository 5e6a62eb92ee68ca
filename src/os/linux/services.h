#pragma once
// The real program's operating-system services on Linux, composed once in main.

#include "os/linux/audio_engine.h"
#include "os/linux/audio_sessions.h"
#include "os/linux/clipboard.h"
#include "os/linux/display.h"
#include "os/linux/file_system.h"
#include "os/linux/injected_keys.h"
#include "os/linux/input.h"
#include "os/linux/instance_transport.h"
#include "os/linux/interface_language.h"
#include "os/linux/keyboard_hook.h"
#include "os/linux/known_folders.h"
#include "os/linux/process.h"
#include "os/linux/shell.h"
#include "os/linux/threads.h"
#include "os/linux/ui_automation.h"
#include "os/linux/window_system.h"
#include "os/services.h"

namespace tovi::os::lnx {

class Services final : public os::Services {
public:
    // `id` names the program's desktop entries, `name` and `comment` are what they show, `launcher`
    // is the program file they start (empty: this process's own file).
    Services(std::string id, std::string name, std::string comment, std::filesystem::path launcher = {});

    os::KeyboardHook& keyboard_hook() override { return m_hook; }
    os::Input& input() override { return m_input; }
    os::WindowSystem& windows() override { return m_windows; }
    os::Display& display() override { return m_display; }
    os::UiAutomation& ui_automation() override { return m_automation; }
    os::Clipboard& clipboard() override { return m_clipboard; }
    os::KnownFolders& known_folders() override { return m_folders; }
    os::Shell& shell() override { return m_shell; }
    os::StartAtLogin& start_at_login() override { return m_start_at_login; }
    os::UrlSchemes& url_schemes() override { return m_url_schemes; }
    os::InterfaceLanguage& interface_language() override { return m_language; }
    os::AudioEngine& audio_engine() override { return m_audio; }
    os::AudioSessions& audio_sessions() override { return m_audio_sessions; }
    os::FileSystem& file_system() override { return m_file_system; }
    os::Threads& threads() override { return m_threads; }
    os::Process& process() override { return m_process; }
    os::InstanceTransport& instance_transport() override { return m_instances; }

private:
    InjectedKeys m_injected;  // what the input injects, for the hook to recognise
    KeyboardHook m_hook{m_injected};
    Input m_input{m_injected};
    WindowSystem m_windows;
    Display m_display;
    UiAutomation m_automation{m_windows};
    Clipboard m_clipboard;
    KnownFolders m_folders;
    Process m_process;
    InstanceTransport m_instances;
    Shell m_shell;
    StartAtLogin m_start_at_login;
    UrlSchemes m_url_schemes;
    InterfaceLanguage m_language;
    AudioEngine m_audio;
    AudioSessions m_audio_sessions;
    FileSystem m_file_system;
    Threads m_threads;
};

}  // namespace tovi::os::lnx
