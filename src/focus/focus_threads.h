#pragma once
// The focus module's short-lived threads (selection probes, the UI Automation warm-up, focus-check
// helpers). They touch the os services and the clock, so they must end before those do:
// wait_for_focus_threads joins them (tests, the program's exit).

#include "platform/windows/thread_set.h"

namespace tovi::focus {

platform::ThreadSet& focus_threads();
void wait_for_focus_threads();
// For the exit: a thread stuck in UI Automation past `deadline` is abandoned. Answers how many were.
std::size_t wait_for_focus_threads(ExitDeadline deadline);

}  // namespace tovi::focus
