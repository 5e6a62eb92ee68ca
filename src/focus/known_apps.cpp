#include "focus/known_apps.h"

#include <algorithm>

namespace tovi::focus {

bool is_known_app(std::string_view app)
{
    if (app.find("wechatappex") != std::string_view::npos)
        return false;
    return std::ranges::find(KNOWN_LINUX_APPS, app) != KNOWN_LINUX_APPS.end() || contains_any(app, KNOWN_APPS);
}

bool is_known_electron_app(std::string_view app) { return contains_any(app, KNOWN_ELECTRON_APPS); }

}  // namespace tovi::focus
