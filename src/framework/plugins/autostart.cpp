#include "framework/plugins/autostart.h"

namespace tovi::framework::plugins {

void AutostartPlugin::invoke(std::string_view command, Invoke call)
{
    auto const answer = [&](auto result, auto value) {
        if (!result)
            return call.reject(result.error().text());
        call.resolve(value);
    };
    if (command == "is_enabled") {
        auto enabled = is_enabled();
        return answer(enabled, enabled.value_or(false));
    }
    if (command == "enable")
        return answer(enable(), nullptr);
    if (command == "disable")
        return answer(disable(), nullptr);
    Plugin::invoke(command, std::move(call));
}

}  // namespace tovi::framework::plugins
