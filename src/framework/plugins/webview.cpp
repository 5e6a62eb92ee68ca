#include "framework/plugins/webview.h"

namespace tovi::framework::plugins {

void WebviewPlugin::invoke(std::string_view command, Invoke call)
{
    if (command != "create_webview_window")
        return Plugin::invoke(command, std::move(call));
    auto const options = call.args.is_object() ? call.args.value("options", Json{}) : Json{};
    auto const label = string_member(options, "label");
    if (!label)
        return call.reject("missing window label");
    if (auto created = call.app.create_configured_window(*label); !created)
        return call.reject(created.error().text());
    call.resolve(nullptr);
}

}  // namespace tovi::framework::plugins
