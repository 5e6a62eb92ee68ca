#include "framework/plugins/app_info.h"

namespace tovi::framework::plugins {

void AppPlugin::invoke(std::string_view command, Invoke call)
{
    // The one place that maps the context's package information to the answers.
    auto const& context = call.app.context();
    if (command == "version")
        return call.resolve(context.version);
    if (command == "name")
        return call.resolve(context.product_name);
    if (command == "identifier")
        return call.resolve(context.identifier);
    if (command == "framework_version")
        return call.resolve(std::string(framework_version));
    Plugin::invoke(command, std::move(call));
}

}  // namespace tovi::framework::plugins
