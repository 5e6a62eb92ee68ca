#include "lib/shell_surfaces.h"

#include "lib/login_prompt.h"
#include "lib/result_window.h"
#include "lib/toast_window.h"

namespace tovi {

void ShellSurfaces::attach(framework::AppHandle const& app)
{
    std::lock_guard lock(m_mutex);
    m_app = app.weak();
}

std::optional<framework::AppHandle> ShellSurfaces::app()
{
    std::lock_guard lock(m_mutex);
    return m_app ? m_app->lock() : std::nullopt;
}

void ShellSurfaces::emit(std::string_view event, nlohmann::ordered_json payload)
{
    if (auto const app = this->app())
        (void)app->emit(std::string(event), std::move(payload));
}

void ShellSurfaces::show_toast(std::string_view status)
{
    if (auto const app = this->app())
        tovi::show_toast(*app, status);
}

void ShellSurfaces::hide_toast()
{
    if (auto const app = this->app())
        tovi::hide_toast(*app);
}

void ShellSurfaces::show_result(dictation::ResultContent const& content)
{
    if (auto const app = this->app())
        show_result_content(*app, content.text, content.original_text, content.language, content.is_error);
}

bool ShellSurfaces::result_window_visible()
{
    auto const app = this->app();
    auto const window = app ? app->get_window(result_label) : std::nullopt;
    return window && window->is_visible().value_or(false);
}

void ShellSurfaces::show_login_prompt()
{
    if (auto const app = this->app())
        tovi::show_login_prompt(*app);
}

bool ShellSurfaces::login_prompt_showing() { return LOGIN_PROMPT_SHOWING.load(); }

void ShellSurfaces::show_feature_tip(std::string_view tip_type, double width, double height)
{
    if (auto const app = this->app())
        tovi::show_feature_tip(*app, tip_type, width, height);
}

void ShellSurfaces::hide_feature_tip()
{
    if (auto const app = this->app())
        tovi::hide_feature_tip(*app);
}

}  // namespace tovi
