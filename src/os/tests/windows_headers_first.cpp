// Builds only for Windows: the system's headers first, then every os header. Fails to compile when
// the os vocabulary reuses a name the system defines as a macro, and when one of its values differs
// from the system's own.
#include <uiautomationclient.h>
#include <windows.h>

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

namespace tovi {

// A Windows backend passes these values straight through.
static_assert(os::wm::key_down == WM_KEYDOWN && os::wm::key_up == WM_KEYUP && os::wm::character == WM_CHAR);
static_assert(os::wm::sys_key_down == WM_SYSKEYDOWN && os::wm::sys_key_up == WM_SYSKEYUP);
static_assert(os::wm::sys_command == WM_SYSCOMMAND && os::wm::quit == WM_QUIT && os::wm::close == WM_CLOSE);
static_assert(os::wm::copy == WM_COPY && os::wm::paste == WM_PASTE);
static_assert(os::sc::key_menu == SC_KEYMENU && os::sc::close == SC_CLOSE && os::sc::minimize == SC_MINIMIZE);
static_assert(os::llkhf::extended == LLKHF_EXTENDED && os::llkhf::lower_il_injected == LLKHF_LOWER_IL_INJECTED);
static_assert(os::llkhf::injected == LLKHF_INJECTED && os::llkhf::alt_down == LLKHF_ALTDOWN &&
              os::llkhf::up == LLKHF_UP);
static_assert(os::keyeventf::extended_key == KEYEVENTF_EXTENDEDKEY && os::keyeventf::key_up == KEYEVENTF_KEYUP);
static_assert(os::keyeventf::unicode == KEYEVENTF_UNICODE);
static_assert(os::gwl::ex_style == GWL_EXSTYLE && os::ws_ex::no_activate == WS_EX_NOACTIVATE);
// IDC_ARROW and IDC_IBEAM are pointers made from numbers: no constant expression compares them.
static_assert(os::cursor_showing == CURSOR_SHOWING);
static_assert(os::win32_error::success == ERROR_SUCCESS && os::win32_error::access_denied == ERROR_ACCESS_DENIED);
static_assert(os::win32_error::invalid_window_handle == ERROR_INVALID_WINDOW_HANDLE);
static_assert(os::win32_error::invalid_thread_id == ERROR_INVALID_THREAD_ID);
static_assert(os::win32_error::hook_needs_hmod == ERROR_HOOK_NEEDS_HMOD);
static_assert(os::hr::s_ok == S_OK && os::hr::s_false == S_FALSE && os::hr::e_fail == E_FAIL);
static_assert(os::hr::e_no_interface == E_NOINTERFACE && os::hr::e_access_denied == E_ACCESSDENIED);
static_assert(os::hr::rpc_e_changed_mode == RPC_E_CHANGED_MODE && os::hr::rpc_e_disconnected == RPC_E_DISCONNECTED);
static_assert(os::hr::co_e_not_initialized == CO_E_NOTINITIALIZED);
// UIA_E_ELEMENTNOTAVAILABLE lives in a header mingw-w64 writes for C only.
static_assert(os::uia::value_pattern_id == UIA_ValuePatternId && os::uia::text_pattern_id == UIA_TextPatternId);
static_assert(os::uia::aria_role_property_id == UIA_AriaRolePropertyId);
static_assert(os::uia::aria_properties_property_id == UIA_AriaPropertiesPropertyId);
// The control-type ids are not in mingw-w64's headers; they still may be on Windows, so they are renamed too.

}  // namespace tovi
