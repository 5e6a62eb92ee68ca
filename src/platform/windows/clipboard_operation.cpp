#include "platform/windows/clipboard_operation.h"

#include "log/debug_log.h"
#include "platform/windows/thread_set.h"

#include <condition_variable>
#include <fmt/format.h>
#include <optional>

namespace tovi::platform {
namespace {

struct PendingRestore {
    ClipboardSnapshot original;
    std::uint32_t sequence_after_write = 0;
    std::uint64_t id = 0;
};

struct ClipboardGlobals {
    std::atomic<bool> operation_active{false};
    std::mutex operation;  // held for a whole paste or probe, and for a restore's check and write
    std::mutex state;      // guards what follows; taken after `operation` when both are needed
    std::condition_variable changed;
    std::optional<PendingRestore> pending;
    std::uint64_t next_id = 1;
    bool hurry = false;
    ThreadSet restores;
};

ClipboardGlobals& globals()
{
    static auto* created = new ClipboardGlobals;  // lives for the process: restores may run during exit
    return *created;
}

std::optional<PendingRestore> take_pending_locked(ClipboardGlobals& g)
{
    auto pending = std::exchange(g.pending, std::nullopt);
    g.changed.notify_all();
    return pending;
}

void restore_thread_main(os::Clipboard& clipboard, Clock& clock, std::uint64_t id, Clock::SteadyTime due)
{
    auto& g = globals();
    auto still_pending = [&] { return g.pending && g.pending->id == id; };
    auto const cancelled = [] { debug_log("[Paste] Clipboard restore cancelled (new operation started)"); };
    {
        std::unique_lock lock(g.state);
        clock.wait_until(g.changed, lock, due, [&] { return !still_pending() || g.hurry; });
        if (!still_pending())
            return cancelled();
    }
    std::lock_guard operation(g.operation);
    std::optional<PendingRestore> pending;
    {
        std::lock_guard lock(g.state);
        if (!still_pending())
            return cancelled();
        pending = take_pending_locked(g);
    }
    if (clipboard.sequence_number() != pending->sequence_after_write) {
        debug_log("[Paste] Clipboard restore skipped (clipboard changed since the paste)");
        return;
    }
    restore_clipboard(clipboard, pending->original);
    debug_log(fmt::format("[Paste] Clipboard restored ({})", pending->original.describe()));
}

}  // namespace

std::atomic<bool>& clipboard_operation_active() { return globals().operation_active; }

ClipboardOperation::ClipboardOperation() : m_lock(globals().operation) { globals().operation_active.exchange(true); }

ClipboardSnapshot ClipboardOperation::take_original(os::Clipboard& clipboard)
{
    std::optional<PendingRestore> pending;
    {
        std::lock_guard lock(globals().state);
        pending = take_pending_locked(globals());
    }
    if (pending && clipboard.sequence_number() == pending->sequence_after_write) {
        m_handed_on = true;
        debug_log(fmt::format("[Clipboard] Pending restore handed on to the new operation ({})",
                              pending->original.describe()));
        return std::move(pending->original);
    }
    return snapshot_clipboard(clipboard);
}

void schedule_clipboard_restore(os::Clipboard& clipboard, Clock& clock, ClipboardSnapshot original,
                                std::uint32_t sequence_after_write)
{
    auto& g = globals();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(g.state);
        id = g.next_id++;
        // A restore still pending here was not taken over by an operation; the newer one wins.
        take_pending_locked(g);
        g.pending = PendingRestore{std::move(original), sequence_after_write, id};
    }
    auto const due = clock.steady_now() + clipboard_restore_delay;
    g.restores.start([&clipboard, &clock, id, due] { restore_thread_main(clipboard, clock, id, due); });
}

void wait_for_clipboard_restores() { globals().restores.join_all(); }

void restore_pending_clipboard_now()
{
    auto& g = globals();
    {
        std::lock_guard lock(g.state);
        g.hurry = true;
        g.changed.notify_all();
    }
    g.restores.join_all();
    std::lock_guard lock(g.state);
    g.hurry = false;
}

}  // namespace tovi::platform
