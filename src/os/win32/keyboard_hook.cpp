#include "os/win32/keyboard_hook.h"

#include "log/debug_log.h"
#include "os/win32/system_error.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace tovi::os::win32 {
namespace {

using namespace std::chrono_literals;

// Windows' own default, and the most it allows since 2017.
constexpr auto longest_hook_timeout = 1000ms;

// The installing thread's hook: the low-level procedure receives no pointer of ours.
struct ThreadHook {
    HHOOK handle = nullptr;
    HookProcedure procedure;
    std::chrono::milliseconds timeout = longest_hook_timeout;
};
thread_local ThreadHook thread_hook;

std::chrono::milliseconds system_hook_timeout()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LowLevelHooksTimeout", RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS ||
        value == 0)
        return longest_hook_timeout;
    return std::min(std::chrono::milliseconds(value), std::chrono::milliseconds(longest_hook_timeout));
}

HookVerdict call_procedure(KeyEvent const& event)
{
    auto const started = std::chrono::steady_clock::now();
    HookVerdict verdict = HookVerdict::Pass;
    try {
        verdict = thread_hook.procedure(event);
    } catch (std::exception const& error) {
        tovi::log::debug_log_deferred(std::string("[Hook] the hook procedure threw: ") + error.what());
    } catch (...) {
        tovi::log::debug_log_deferred("[Hook] the hook procedure threw");
    }
    auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (took >= thread_hook.timeout)
        tovi::log::debug_log_deferred("[Hook] the hook procedure took " + std::to_string(took.count()) +
                                      " ms, past the system's hook time-out of " +
                                      std::to_string(thread_hook.timeout.count()) +
                                      " ms: the key went on, and Windows may have removed the hook");
    return verdict;
}

LRESULT CALLBACK low_level_keyboard(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && thread_hook.procedure) {
        auto const& raw = *reinterpret_cast<KBDLLHOOKSTRUCT const*>(data);
        KeyEvent const event{
            static_cast<std::uint32_t>(message), raw.vkCode, raw.scanCode, raw.flags, raw.time, raw.dwExtraInfo};
        if (call_procedure(event) == HookVerdict::Swallow)
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

std::expected<HookHandle, tovi::Error> KeyboardHook::install(HookProcedure procedure)
{
    if (thread_hook.handle)
        return std::unexpected(tovi::Error("A keyboard hook is already installed on this thread"));
    // PostThreadMessageW fails for a thread that has no message queue yet, and Windows makes the
    // queue lazily: without this, a post_quit that comes before the loop's first GetMessageW is lost
    // and the hook thread never ends.
    MSG none;
    PeekMessageW(&none, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // A low-level hook runs in the installing process, so the module handle is only a formality;
    // Windows refuses a null one (ERROR_HOOK_NEEDS_HMOD) for a hook that is not thread-local.
    HHOOK handle = SetWindowsHookExW(WH_KEYBOARD_LL, low_level_keyboard, GetModuleHandleW(nullptr), 0);
    if (!handle)
        return std::unexpected(error_text({}, last_error()));
    thread_hook = ThreadHook{handle, std::move(procedure), system_hook_timeout()};
    return static_cast<HookHandle>(reinterpret_cast<std::uintptr_t>(handle));
}

bool KeyboardHook::uninstall(HookHandle hook)
{
    auto* handle = reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(hook));
    if (!UnhookWindowsHookEx(handle))
        return false;
    if (thread_hook.handle == handle)
        thread_hook = {};
    return true;
}

ThreadId KeyboardHook::current_thread_id() { return GetCurrentThreadId(); }

void KeyboardHook::run_message_loop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::expected<void, tovi::Error> KeyboardHook::post_quit(ThreadId thread)
{
    if (!PostThreadMessageW(thread, WM_QUIT, 0, 0))
        return std::unexpected(error_text({}, last_error()));
    return {};
}

}  // namespace tovi::os::win32
