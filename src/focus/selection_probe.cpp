#include "focus/selection_probe.h"

#include "base/utf8.h"
#include "focus/focus_threads.h"
#include "focus/selection_reader.h"
#include "log/debug_log.h"
#include "platform/windows/key_injection.h"

#include <fmt/format.h>
#include <mutex>

namespace tovi::focus {
namespace {

struct ProbeGeneration {
    std::mutex mutex;  // held while a probe writes its results and while a new dictation resets them
    std::uint64_t current = 0;
};

ProbeGeneration& generation()
{
    static auto* created = new ProbeGeneration;
    return *created;
}

}  // namespace

SelectionStores& selection_stores()
{
    static auto* created = new SelectionStores;  // lives for the process: probe threads may run during exit
    return *created;
}

void reset_selection_stores()
{
    auto& stores = selection_stores();
    stores.recorded_foreground_window = os::no_window;
    stores.pre_recorded_selected_text.clear_poison();
    **stores.pre_recorded_selected_text.lock() = std::nullopt;
    stores.probed_editability = Editability::NonEditable;
    stores.selection_probe_done = true;
}

void record_foreground_window(os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    selection_stores().recorded_foreground_window = window;
    debug_log(fmt::format("[FocusTracker] Recorded: window={}", platform::hex(window)));
}

std::uint64_t begin_selection_probe()
{
    auto& stores = selection_stores();
    std::lock_guard lock(generation().mutex);
    if (auto text = stores.pre_recorded_selected_text.lock())
        **text = std::nullopt;
    stores.probed_editability = Editability::NonEditable;
    stores.selection_probe_done = false;
    return ++generation().current;
}

void retire_selection_probes()
{
    std::lock_guard lock(generation().mutex);
    ++generation().current;
}

void selection_probe_thread_main(os::Services& services, Clock& clock, std::optional<std::string> fallback_text,
                                 std::uint64_t probe_generation)
{
    debug_log("[handle_hotkey_pressed] Background: probing selection + editability...");
    auto info = get_selected_text_with_info(services, clock);
    debug_log(fmt::format("[handle_hotkey_pressed] Background: selected={} chars, editability={}",
                          info.selected_text ? utf8::count(*info.selected_text) : 0,
                          editability_name(info.editability)));

    std::optional<std::string> kept;
    if (info.selected_text) {
        debug_log(
            fmt::format("[handle_hotkey_pressed] Background: got {} chars selected", utf8::count(*info.selected_text)));
        kept = std::move(info.selected_text);
    } else if (fallback_text) {
        debug_log(fmt::format("[handle_hotkey_pressed] Background: no user selection, using Result window text ({} "
                              "chars)",
                              utf8::count(*fallback_text)));
        kept = std::move(fallback_text);
    } else {
        debug_log("[handle_hotkey_pressed] Background: no text selected");
    }
    if (kept && kept->empty())
        kept.reset();

    auto& stores = selection_stores();
    std::lock_guard lock(generation().mutex);
    if (generation().current != probe_generation) {
        debug_log("[handle_hotkey_pressed] Background: a newer dictation has begun, probe results dropped");
        return;
    }
    // Editability, then text, then the flag: a reader that sees the flag finds both results in place.
    stores.probed_editability = info.editability;
    if (auto text = stores.pre_recorded_selected_text.lock())
        **text = std::move(kept);
    stores.selection_probe_done = true;
    debug_log("[handle_hotkey_pressed] Background: selection probe done");
}

void start_selection_probe_thread(os::Services& services, Clock& clock, std::optional<std::string> fallback_text,
                                  std::uint64_t probe_generation)
{
    focus_threads().start([&services, &clock, fallback_text = std::move(fallback_text), probe_generation]() mutable {
        selection_probe_thread_main(services, clock, std::move(fallback_text), probe_generation);
    });
}

std::string get_pre_recorded_selected_text()
{
    std::string text;
    if (auto stored = selection_stores().pre_recorded_selected_text.lock())
        text = std::exchange(**stored, std::nullopt).value_or("");
    debug_log(fmt::format("[Selection] get_pre_recorded_selected_text: {} chars", utf8::count(text)));
    return text;
}

}  // namespace tovi::focus
