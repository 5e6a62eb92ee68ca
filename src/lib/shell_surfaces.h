#pragma once
// The shell's side of a dictation's Surfaces: the toast, the result window, the login prompt and
// the feature tip, and events to every page. Made before the application exists; it reaches the
// application once set-up attaches it, and holds it weakly, so that a dictation never keeps the
// application alive. Any thread.

#include "dictation/surfaces.h"
#include "framework/app.h"

#include <mutex>
#include <optional>

namespace tovi {

class ShellSurfaces final : public dictation::Surfaces {
public:
    void attach(framework::AppHandle const& app);

    void emit(std::string_view event, nlohmann::ordered_json payload) override;
    void show_toast(std::string_view status) override;
    void hide_toast() override;
    void show_result(dictation::ResultContent const& content) override;
    bool result_window_visible() override;
    void show_login_prompt() override;
    bool login_prompt_showing() override;
    void show_feature_tip(std::string_view tip_type, double width, double height) override;
    void hide_feature_tip() override;

private:
    std::optional<framework::AppHandle> app();

    std::mutex m_mutex;
    std::optional<framework::WeakAppHandle> m_app;
};

}  // namespace tovi
