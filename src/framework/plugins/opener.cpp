#include "framework/plugins/opener.h"

namespace tovi::framework::plugins {

void OpenerPlugin::invoke(std::string_view command, Invoke call)
{
    if (command != "open_url")
        return Plugin::invoke(command, std::move(call));
    if (!call.args.is_object() || !call.args.contains("url") || !call.args["url"].is_string())
        return call.reject("missing url");
    auto const url = call.args["url"].get<std::string>();
    // No scope at all admits nothing: a page may only open what the context allows.
    if (!call.admits(url))
        return call.reject("the URL is not allowed by the opener's scope");
    if (auto opened = m_shell.open_url(url); !opened)
        return call.reject(opened.error().text());
    call.resolve(nullptr);
}

}  // namespace tovi::framework::plugins
