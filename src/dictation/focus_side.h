#pragma once
// The two neighbours a dictation hands work to, as small seams: the focus side (the foreground
// snapshot and the selection probe with its stores) and the recognition pipeline. A Dictation
// holds one DictationSeams; tests put doubles into it before the first dictation.

#include "base/clock.h"
#include "base/error.h"
#include "dictation/pipeline_input.h"
#include "focus/editability.h"
#include "os/services.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::dictation {

using focus::Editability;
using focus::editability_name;

// The foreground snapshot and the selection probe with its three stores (the selected text, the
// probed editability, the done flag). Any thread.
class FocusSide {
public:
    virtual ~FocusSide() = default;
    virtual void record_foreground_window() = 0;
    // Selected text absent, editability NonEditable, done false.
    virtual void reset_probe_stores() = 0;
    // Starts the probe on a thread of its own; `fallback_text` stands in for an empty selection.
    virtual void start_selection_probe(std::optional<std::string> fallback_text) = 0;
    virtual bool selection_probe_done() = 0;
    // Takes the selected text out, leaving the store absent; empty when absent or poisoned.
    virtual std::string take_selected_text() = 0;
    virtual Editability probed_editability() = 0;
    // The web UI's own selection and editability.
    virtual void set_probed_editability(Editability editability) = 0;
    virtual void store_selected_text(std::optional<std::string> text) = 0;
};

// Starts run_pipeline_task with the input and returns without waiting for it; an error when the
// task could not be started.
using StartPipeline = std::function<std::expected<void, Error>(PipelineInput)>;

struct DictationSeams {
    std::shared_ptr<FocusSide> focus;
    StartPipeline start_pipeline;
};

// The focus module: the foreground snapshot and the selection probe thread with its stores.
class FocusModule final : public FocusSide {
public:
    FocusModule(os::Services& services, Clock& clock) : m_services(services), m_clock(clock) {}
    void record_foreground_window() override;
    void reset_probe_stores() override;
    void start_selection_probe(std::optional<std::string> fallback_text) override;
    bool selection_probe_done() override;
    std::string take_selected_text() override;
    Editability probed_editability() override;
    void set_probed_editability(Editability editability) override;
    void store_selected_text(std::optional<std::string> text) override;

private:
    os::Services& m_services;
    Clock& m_clock;
    std::atomic<std::uint64_t> m_generation{0};
};

// Stores in memory and a probe that finds nothing at once: a focus side for tests to script.
class StandInFocus : public FocusSide {
public:
    void record_foreground_window() override {}
    void reset_probe_stores() override;
    void start_selection_probe(std::optional<std::string> fallback_text) override;
    bool selection_probe_done() override { return m_done.load(); }
    std::string take_selected_text() override;
    Editability probed_editability() override { return m_editability.load(); }
    void set_probed_editability(Editability editability) override { m_editability = editability; }
    void store_selected_text(std::optional<std::string> text) override;

protected:
    std::atomic<bool> m_done{true};  // nothing to wait for before the first probe
    std::atomic<Editability> m_editability{Editability::NonEditable};
    std::mutex m_mutex;
    std::optional<std::string> m_selected;
};

}  // namespace tovi::dictation
