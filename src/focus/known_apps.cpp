#include "focus/known_apps.h"

namespace tovi::focus {

bool is_known_app(std::string_view app)
{
    if (app.find("wechatappex") != std::string_view::npos)
        return false;
    return contains_any(app, KNOWN_APPS);
}

bool is_known_electron_app(std::string_view app) { return contains_any(app, KNOWN_ELECTRON_APPS); }

}  // namespace tovi::focus
