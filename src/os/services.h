#pragma once
// Every operating-system service in one place, so that the program's modules take a single
// `os::Services&`: os/linux composes the real ones, sim::Desktop the simulated ones.

#include "os/audio_engine.h"
#include "os/audio_sessions.h"
#include "os/clipboard.h"
#include "os/display.h"
#include "os/file_system.h"
#include "os/input.h"
#include "os/instance_transport.h"
#include "os/interface_language.h"
#include "os/keyboard_hook.h"
#include "os/known_folders.h"
#include "os/process.h"
#include "os/shell.h"
#include "os/threads.h"
#include "os/ui_automation.h"
#include "os/window_system.h"

namespace tovi::os {

class Services {
public:
    virtual ~Services() = default;
    virtual KeyboardHook& keyboard_hook() = 0;
    virtual Input& input() = 0;
    virtual WindowSystem& windows() = 0;
    virtual Display& display() = 0;
    virtual UiAutomation& ui_automation() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual KnownFolders& known_folders() = 0;
    virtual Shell& shell() = 0;
    virtual StartAtLogin& start_at_login() = 0;
    virtual UrlSchemes& url_schemes() = 0;
    virtual InterfaceLanguage& interface_language() = 0;
    virtual AudioEngine& audio_engine() = 0;
    virtual AudioSessions& audio_sessions() = 0;
    virtual FileSystem& file_system() = 0;
    virtual Threads& threads() = 0;
    virtual Process& process() = 0;
    virtual InstanceTransport& instance_transport() = 0;
};

}  // namespace tovi::os
