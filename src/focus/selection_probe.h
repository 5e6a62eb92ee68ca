#pragma once
// The snapshots a dictation takes of the user's application when it starts: the foreground window
// (for the focus check before pasting) and, on a one-shot probe thread, the selected text and the
// editability of the focused control. The thread leaves its results in process-wide stores that the
// end of the dictation reads after waiting for SELECTION_PROBE_DONE.
//
// Each probe writes under a generation: a probe that outlives its dictation's wait writes nothing
// once a newer dictation has begun, so it cannot put an old selection into the next dictation.

#include "base/clock.h"
#include "base/guarded.h"
#include "focus/editability.h"
#include "os/services.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tovi::focus {

struct SelectionStores {
    std::atomic<os::WindowHandle> recorded_foreground_window{os::no_window};  // RECORDED_FOREGROUND_WINDOW
    Guarded<std::optional<std::string>> pre_recorded_selected_text;           // PRE_RECORDED_SELECTED_TEXT
    std::atomic<Editability> probed_editability{Editability::NonEditable};    // PROBED_EDITABILITY
    std::atomic<bool> selection_probe_done{true};                             // SELECTION_PROBE_DONE
};

SelectionStores& selection_stores();
// Back to the values of a fresh process (tests only).
void reset_selection_stores();

// Stores the current foreground window in RECORDED_FOREGROUND_WINDOW.
void record_foreground_window(os::WindowSystem& windows);

// Resets the probe stores for a hotkey-started dictation (text absent, NonEditable, not done; a
// poisoned text store keeps its content) and answers the generation its probe writes under.
std::uint64_t begin_selection_probe();
// For a dictation whose selection comes from elsewhere (the web UI): earlier probes may no longer
// write. The stores are left as they are.
void retire_selection_probes();

// Body of the probe thread. `fallback_text`: the result window's search answer, used when nothing
// is selected.
void selection_probe_thread_main(os::Services& services, Clock& clock, std::optional<std::string> fallback_text,
                                 std::uint64_t generation);
// Starts the body on a short-lived thread (see wait_for_focus_threads); never waits for it.
void start_selection_probe_thread(os::Services& services, Clock& clock, std::optional<std::string> fallback_text,
                                  std::uint64_t generation);

// Command `get_pre_recorded_selected_text`: takes the stored text out, or an empty string.
std::string get_pre_recorded_selected_text();

}  // namespace tovi::focus
