#pragma once
// The real program's operating-system services on Windows, composed once in main.

#include "os/services.h"
#include "os/win32/file_system.h"
#include "os/win32/instance_transport.h"
#include "os/win32/interface_language.h"
#include "os/win32/known_folders.h"
#include "os/win32/process.h"
#include "os/win32/shell.h"
#include "os/win32/threads.h"

#include <filesystem>
#include <string>

namespace os::win32 {

// FIXME: the desktop services (keyboard hook, input, window system, display, UI automation,
// clipboard, audio engine, audio sessions) are the other half of this backend and are composed
// here when they join it; until then their accessors stay abstract and nothing can build a Services.
class Services : public os::Services {
public:
    // `name` names the start-at-login entry ("Tovi"); `launcher` is the program file it and the
    // URL schemes start (empty: this process's own file).
    explicit Services(std::string name, std::filesystem::path launcher = {});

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
};

}  // namespace os::win32
