#include "focus/known_apps.h"

#include <algorithm>

namespace tovi::focus {
namespace {

template <std::size_t N>
bool contains_any(std::string_view app, std::array<std::string_view, N> const& fragments)
{
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](std::string_view fragment) { return app.find(fragment) != std::string_view::npos; });
}

}  // namespace

bool is_known_app(std::string_view app)
{
    if (app.find("wechatappex") != std::string_view::npos)
        return false;
    return contains_any(app, KNOWN_APPS);
}

bool is_known_electron_app(std::string_view app)
{
    return contains_any(app, KNOWN_ELECTRON_APPS);
}

}  // namespace tovi::focus
