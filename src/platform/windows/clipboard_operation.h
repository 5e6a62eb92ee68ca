#pragma once
// The program's clipboard operations (a paste, a Ctrl+C probe) and the restore of the user's
// clipboard 800 ms after a paste. The state is process-wide: operations on any thread run one at a
// time, and a restore never writes in the middle of one.
//
// A restore runs on a short-lived thread kept in a process-wide set; wait_for_clipboard_restores
// joins them (tests, after moving the clock), restore_pending_clipboard_now hurries them (exit).

#include "base/clock.h"
#include "os/clipboard.h"
#include "platform/windows/clipboard_snapshot.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tovi::platform {

// The target reads the clipboard when it handles the paste, not when we send Ctrl+V; restoring
// earlier would paste the user's old clipboard instead of the text.
inline constexpr auto clipboard_restore_delay = std::chrono::milliseconds(800);

// CLIPBOARD_OPERATION_ACTIVE: set when a paste or a probe begins; a paste clears it just before it
// schedules its restore. It tells whether one of our operations has begun since the last restore
// was scheduled; the restore itself is cancelled by the hand-over below.
std::atomic<bool>& clipboard_operation_active();

// One operation, from construction to destruction: holds the process-wide operation lock and sets
// CLIPBOARD_OPERATION_ACTIVE.
class ClipboardOperation {
public:
    ClipboardOperation();
    ClipboardOperation(ClipboardOperation const&) = delete;
    ClipboardOperation& operator=(ClipboardOperation const&) = delete;

    // The user's content to put back when this operation ends. When a restore is still pending, its
    // original is handed on to this operation (the pending restore is cancelled), so a paste soon
    // after another one does not save the first paste's text as the user's clipboard. A clipboard
    // changed by someone else since that paste has newer content of the user's: then it is taken.
    ClipboardSnapshot take_original(os::Clipboard& clipboard);
    bool original_was_handed_on() const { return m_handed_on; }

private:
    std::unique_lock<std::mutex> m_lock;
    bool m_handed_on = false;
};

// Writes `original` back after clipboard_restore_delay, unless a newer operation takes it over
// first, or the clipboard no longer holds what we wrote (its sequence number moved on from
// `sequence_after_write`): then the newer content is the user's and stays.
void schedule_clipboard_restore(os::Clipboard& clipboard, Clock& clock, ClipboardSnapshot original,
                                std::uint32_t sequence_after_write);
// Joins every restore thread; each ends once the clock reaches its time or it is cancelled.
void wait_for_clipboard_restores();
// Writes a pending restore back at once and joins every restore thread: for the program's exit.
void restore_pending_clipboard_now();

}  // namespace tovi::platform
