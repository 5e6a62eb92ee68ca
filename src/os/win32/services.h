#pragma once
// The real program's operating-system services on Windows, composed once in main.

#include "os/services.h"
#include "os/win32/file_system.h"
#include "os/win32/threads.h"

namespace os::win32 {

// FIXME: the desktop services (keyboard hook, input, window system, display, UI automation,
// clipboard, audio engine, audio sessions) are the other half of this backend and are composed
// here when they join it; until then their accessors stay abstract and nothing can build a Services.
class Services : public os::Services {
public:
    os::FileSystem& file_system() override { return m_file_system; }
    os::Threads& threads() override { return m_threads; }

private:
    FileSystem m_file_system;
    Threads m_threads;
};

}  // namespace os::win32
