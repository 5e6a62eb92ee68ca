#include "lib/shutdown.h"

#include "audio/mute.h"
#include "dictation/dictation.h"
#include "focus/focus_threads.h"
#include "lib/app_state.h"
#include "lib/platform.h"
#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"

#include <fmt/format.h>

namespace tovi {
namespace {

constexpr auto exit_cleanup_pause = std::chrono::milliseconds(100);

}  // namespace

void cleanup_on_exit(framework::AppHandle const& app)
{
    cleanup_on_exit(app, std::chrono::steady_clock::now() + exit_budget);
}

void cleanup_on_exit(framework::AppHandle const& app, ExitDeadline deadline)
{
    debug_log("[App] Stopping keyboard hook and polling thread...");
    dictation_of(app).stop_hotkey(deadline);
    platform_of(app).clock.sleep_for(exit_cleanup_pause);
    debug_log("[App] Cleanup completed");
}

void on_run_event(framework::AppHandle const& app, framework::RunEvent event)
{
    if (event != framework::RunEvent::Exit)
        return;
    // The exit never waits on what may hang (UI Automation, an audio server that stopped answering):
    // every wait below shares this deadline, and a thread still stuck then is abandoned.
    auto const deadline = std::chrono::steady_clock::now() + exit_budget;
    debug_log("[App] RunEvent::Exit - Application exiting, performing cleanup...");
    if (auto unmuted = audio::unmute_other_apps(platform_of(app).os.audio_sessions()); !unmuted)
        debug_log(fmt::format("[App] Failed to unmute other apps on exit: {}", unmuted.error()));
    cleanup_on_exit(app, deadline);
    // The user's clipboard goes back now rather than after the usual delay, which the exit would cut.
    platform::restore_pending_clipboard_now();
    auto abandoned = background_threads(app).stop_all(deadline);
    // Service calls and the pipeline reach the HTTP client and the application, which go away after
    // the loop: their workers end (cancelled) or are abandoned here, before either does.
    abandoned += platform_of(app).executor.shutdown(deadline);
    abandoned += focus::wait_for_focus_threads(deadline);
    // The recorder's own shut-down still releases the stream when its thread answers in time.
    if (auto recorder = app_state(app).recorder.try_lock_until(deadline); recorder && !(*recorder)->shut_down(deadline))
        ++abandoned;
    if (abandoned > 0)
        debug_log(fmt::format("[App] Exit did not wait for {} stuck thread(s)", abandoned));
    log::flush_debug_log();
}

}  // namespace tovi
