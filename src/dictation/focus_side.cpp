#include "dictation/focus_side.h"

#include "focus/selection_probe.h"

namespace tovi::dictation {

void StandInFocus::reset_probe_stores()
{
    store_selected_text(std::nullopt);
    m_editability = Editability::NonEditable;
    m_done = false;
}

void StandInFocus::start_selection_probe(std::optional<std::string> fallback_text)
{
    store_selected_text(std::move(fallback_text));
    m_done = true;
}

std::string StandInFocus::take_selected_text()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_selected, std::nullopt).value_or(std::string());
}

void StandInFocus::store_selected_text(std::optional<std::string> text)
{
    std::lock_guard lock(m_mutex);
    m_selected = std::move(text);
}

void FocusModule::record_foreground_window() { focus::record_foreground_window(m_services.windows()); }

void FocusModule::reset_probe_stores() { m_generation = focus::begin_selection_probe(); }

void FocusModule::start_selection_probe(std::optional<std::string> fallback_text)
{
    focus::start_selection_probe_thread(m_services, m_clock, std::move(fallback_text), m_generation);
}

bool FocusModule::selection_probe_done() { return focus::selection_stores().selection_probe_done.load(); }

std::string FocusModule::take_selected_text()
{
    auto text = focus::selection_stores().pre_recorded_selected_text.lock();
    if (!text)
        return {};
    return std::exchange(**text, std::nullopt).value_or(std::string());
}

Editability FocusModule::probed_editability() { return focus::selection_stores().probed_editability.load(); }

// The web UI brings its own selection: a probe still running for an earlier dictation may no
// longer write over it.
void FocusModule::set_probed_editability(Editability editability)
{
    focus::retire_selection_probes();
    focus::selection_stores().probed_editability = editability;
}

void FocusModule::store_selected_text(std::optional<std::string> text)
{
    focus::retire_selection_probes();
    if (auto stored = focus::selection_stores().pre_recorded_selected_text.lock())
        **stored = std::move(text);
}

}  // namespace tovi::dictation
