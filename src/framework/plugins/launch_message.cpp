#include "framework/plugins/launch_message.h"

#include "framework/json.h"

namespace tovi::framework::plugins {

std::string launch_message(Launch const& launch) { return dump_json(Json{{"args", launch.args}, {"cwd", launch.cwd}}); }

std::optional<Launch> parse_launch(std::string_view data)
{
    auto const message = Json::parse(data, nullptr, false);
    if (!message.is_object() || !message.contains("args") || !message["args"].is_array())
        return std::nullopt;
    Launch launch;
    for (auto const& arg : message["args"])
        if (arg.is_string())
            launch.args.push_back(arg.get<std::string>());
    if (message.contains("cwd") && message["cwd"].is_string())
        launch.cwd = message["cwd"].get<std::string>();
    return launch;
}

}  // namespace tovi::framework::plugins
