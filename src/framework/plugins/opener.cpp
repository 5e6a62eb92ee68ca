#include "framework/plugins/opener.h"

#include "framework/plugins/paths.h"

#include <algorithm>

namespace tovi::framework::plugins {

namespace {

// Lexically normal, without a trailing separator.
std::filesystem::path normal_folder(std::string_view text)
{
    auto folder = utf8_path(text).lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

}  // namespace

void OpenerPlugin::open_path(Invoke call)
{
    auto const path = string_member(call.args, "path");
    if (!path)
        return call.reject("missing path");
    // The grants name exact folders (the debug log's), compared after normalisation; no scope admits nothing.
    if (path->empty() || !call.admits(*path))
        return call.reject("the path is not allowed by the opener's scope");
    auto const folder = normal_folder(*path);
    if (auto opened = m_shell.open_folder(folder); !opened)
        return call.reject(opened.error().text());
    call.resolve(nullptr);
}

void OpenerPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "open_path")
        return open_path(std::move(call));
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
