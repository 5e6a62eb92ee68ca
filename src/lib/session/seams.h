#pragma once
// The two neighbours a dictation hands work to, as small seams: the focus side (the foreground
// snapshot and the selection probe with its stores) and the recognition pipeline. The program
// manages one SessionSeams; tests put doubles into it before the first dictation.

#include "audio/recorder_types.h"
#include "base/error.h"
#include "framework/app.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::session {

// How far the focused control takes text. FIXME: becomes `using Editability = focus::Editability;`
// once the focus module lands.
enum class Editability : std::uint8_t { NonEditable = 0, Assumed = 1, Confirmed = 2 };
std::string_view editability_name(Editability editability);   // "NonEditable", "Assumed", "Confirmed"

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

// What the pipeline task receives for one finished recording.
struct PipelineInput {
    framework::AppHandle app;
    std::shared_ptr<audio::RecordingResult const> recording;
    std::string api_base_url;
    std::string selected_text;
    Editability editability = Editability::NonEditable;
};

// Starts run_pipeline_task with the input and returns without waiting for it; an error when the
// task could not be started.
using StartPipeline = std::function<std::expected<void, Error>(PipelineInput)>;

struct SessionSeams {
    std::shared_ptr<FocusSide> focus;
    StartPipeline start_pipeline;
};

// The managed SessionSeams.
SessionSeams& session_seams(framework::AppHandle const& app);

// Stores in memory and a probe that finds nothing at once. FIXME: replaced by the focus module.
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
    std::atomic<bool> m_done{true};   // nothing to wait for before the first probe
    std::atomic<Editability> m_editability{Editability::NonEditable};
    std::mutex m_mutex;
    std::optional<std::string> m_selected;
};

// Until the pipeline lands: a task that ends the dictation the way the pipeline's end does (clears
// the processing flag, releases stuck keys, hides the toast). FIXME: replaced by run_pipeline_task.
StartPipeline stand_in_pipeline();

SessionSeams default_session_seams();

}  // namespace tovi::session
