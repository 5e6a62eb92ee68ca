#include "framework/plugins/process.h"

namespace tovi::framework::plugins {

void ProcessPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "exit") {
        auto const& code = call.args.is_object() ? call.args.value("code", Json{0}) : Json{0};
        if (!code.is_number_integer())
            return call.reject("invalid exit code");
        call.app.exit(code.get<int>());
        return call.resolve(nullptr);
    }
    if (command == "restart") {
        // A restart that cannot happen is refused with the page still running, so it can say why.
        if (auto const restarting = call.app.restart(); !restarting)
            return call.reject(restarting.error().text());
        return call.resolve(nullptr);
    }
    Plugin::invoke(command, std::move(call));
}

}  // namespace tovi::framework::plugins
