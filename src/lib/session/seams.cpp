#include "lib/session/seams.h"

#include "hook/keyboard_hook.h"
#include "lib/app_state.h"
#include "lib/platform.h"
#include "lib/toast_window.h"
#include "log/debug_log.h"

namespace tovi::session {

std::string_view editability_name(Editability editability)
{
    switch (editability) {
    case Editability::Assumed:
        return "Assumed";
    case Editability::Confirmed:
        return "Confirmed";
    case Editability::NonEditable:
        break;
    }
    return "NonEditable";
}

SessionSeams& session_seams(framework::AppHandle const& app) { return *app.state<SessionSeams>(); }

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

StartPipeline stand_in_pipeline()
{
    return [](PipelineInput input) -> std::expected<void, Error> {
        auto app = input.app;
        platform_of(app).executor.spawn([app] {
            debug_log("[Pipeline] Recognition is not available in this build");
            app_state(app).is_processing = false;
            debug_log("[Pipeline] is_processing = false");
            auto& services = platform_of(app);
            if (hook::ensure_hotkey_released(services.os.input(), services.clock))
                debug_log("[Pipeline] Defensive fallback: released stuck hotkey(s)");
            hide_toast(app);
            debug_log("========== Recording Session End ==========");
        });
        return {};
    };
}

SessionSeams default_session_seams() { return {std::make_shared<StandInFocus>(), stand_in_pipeline()}; }

}  // namespace tovi::session
