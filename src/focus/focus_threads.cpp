#include "focus/focus_threads.h"

namespace tovi::focus {

platform::ThreadSet& focus_threads()
{
    static auto* created = new platform::ThreadSet;  // lives for the process: threads may run during exit
    return *created;
}

void wait_for_focus_threads() { focus_threads().join_all(); }

std::size_t wait_for_focus_threads(ExitDeadline deadline) { return focus_threads().join_all_until(deadline); }

}  // namespace tovi::focus
