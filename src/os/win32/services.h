#pragma once
// The real program's operating-system services on Windows, composed once in main.

#include "os/services.h"
#include "os/win32/audio_engine.h"
#include "os/win32/audio_sessions.h"
#include "os/win32/clipboard.h"
#include "os/win32/display.h"
#include "os/win32/file_system.h"
#include "os/win32/input.h"
#include "os/win32/instance_transport.h"
#include "os/win32/interface_language.h"
#include "os/win32/keyboard_hook.h"
#include "os/win32/known_folders.h"
#include "os/win32/process.h"
#include "os/win32/shell.h"
#include "os/win32/threads.h"
#include "os/win32/ui_automation.h"
#include "os/win32/window_system.h"

#include <filesystem>
#include <string>

namespace tovi::os::win32 {

class Services : public os::Services {
public:
    // `name` names the start-at-login entry ("Tovi"); `launcher` is the program file it and the
    // URL schemes start (empty: this process's own file).
    explicit Services(std::string name, std::filesystem::path launcher = {});

    os::KeyboardHook& keyboard_hook() override { return m_keyboard_hook; }
    os::Input& input() override { return m_input; }
    os::WindowSystem& windows() override { return m_windows; }
    os::Display& display() override { return m_display; }
    os::UiAutomation& ui_automation() override { return m_ui_automation; }
    os::Clipboard& clipboard() override { return m_clipboard; }
    os::AudioEngine& audio_engine() override { return m_audio_engine; }
    os::AudioSessions& audio_sessions() override { return m_audio_sessions; }
    os::KnownFolders& known_folders() override { return m_folders; }
    os::Shell& shell() override { return m_shell; }
    os::StartAtLogin& start_at_login() override { return m_start_at_login; }
    os::UrlSchemes& url_schemes() override { return m_url_schemes; }
    os::InterfaceLanguage& interface_language() override { return m_language; }
    os::FileSystem& file_system() override { return m_file_system; }
    os::Threads& threads() override { return m_threads; }
    os::Process& process() override { return m_process; }
    os::InstanceTransport& instance_transport() override { return m_instances; }

private:
    Process m_process;
    KnownFolders m_folders;
    Shell m_shell;
    StartAtLogin m_start_at_login;
    UrlSchemes m_url_schemes;
    InterfaceLanguage m_language;
    FileSystem m_file_system;
    Threads m_threads;
    InstanceTransport m_instances;
    KeyboardHook m_keyboard_hook;
    Input m_input;
    WindowSystem m_windows;
    Display m_display;
    UiAutomation m_ui_automation;
    Clipboard m_clipboard;
    AudioEngine m_audio_engine;
    AudioSessions m_audio_sessions;
};

}  // namespace tovi::os::win32
