// Builds only for Windows: every os header first, then the system's headers, as a Windows backend
// that includes its own interface before <windows.h> does.
#include "os/audio_engine.h"
#include "os/audio_sessions.h"
#include "os/clipboard.h"
#include "os/display.h"
#include "os/file_system.h"
#include "os/injection_marker.h"
#include "os/input.h"
#include "os/interface_language.h"
#include "os/keyboard_hook.h"
#include "os/known_folders.h"
#include "os/services.h"
#include "os/shell.h"
#include "os/threads.h"
#include "os/ui_automation.h"
#include "os/win32.h"
#include "os/window_system.h"

#include <uiautomationclient.h>
#include <windows.h>

static_assert(tovi::os::wm::paste == WM_PASTE && tovi::os::hr::e_fail == E_FAIL &&
              tovi::os::uia::value_pattern_id == UIA_ValuePatternId);
