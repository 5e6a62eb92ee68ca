#pragma once
// The end of the program: the clean-up that the tray's quit and the exit event both run, and the
// exit event's own steps. Main thread.

#include "base/abandoned_threads.h"
#include "framework/app.h"

namespace tovi {

// Stops the keyboard hook and pauses briefly so its thread can leave its message loop. Harmless
// when run twice (the tray's quit runs it, then the exit event does).
void cleanup_on_exit(framework::AppHandle const& app);
// As above, waiting for nothing past `deadline`.
void cleanup_on_exit(framework::AppHandle const& app, ExitDeadline deadline);

// The exit event: restores other applications' sound, cleans up, stops the shell's threads, the
// executor's workers and the recorder, and writes the log lines still held back. It waits at most about exit_budget for
// threads; those still stuck are abandoned (see run() for the process's end).
void on_run_event(framework::AppHandle const& app, framework::RunEvent event);

}  // namespace tovi
