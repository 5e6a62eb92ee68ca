#include "framework/plugins/window.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace tovi::framework::plugins {
namespace {

using Answer = std::expected<OrderedJson, Error>;

template <std::expected<void, Error> (Window::*Change)() const>
Answer change(Window const& window)
{
    if (auto changed = (window.*Change)(); !changed)
        return std::unexpected(changed.error());
    return OrderedJson(nullptr);
}

Answer visible(Window const& window)
{
    auto const shown = window.is_visible();
    if (!shown)
        return std::unexpected(shown.error());
    return OrderedJson(*shown);
}

struct WindowCommand {
    std::string_view name;
    Answer (*run)(Window const&);
};

constexpr WindowCommand window_commands[] = {
    {"is_visible", visible},
    {"show", change<&Window::show>},
    {"hide", change<&Window::hide>},
    {"center", change<&Window::center>},
    {"set_focus", change<&Window::set_focus>},
    {"close", change<&Window::close>},
    {"minimize", change<&Window::minimize>},
    {"unminimize", change<&Window::unminimize>},
    {"maximize", change<&Window::maximize>},
    {"toggle_maximize", change<&Window::toggle_maximize>},
    {"start_dragging", change<&Window::start_dragging>},
};

}  // namespace

void WindowPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "get_all_windows") {
        auto labels = OrderedJson::array();
        for (auto const& window : call.app.windows())
            labels.push_back(window.label());
        return call.resolve(std::move(labels));
    }
    auto const found = std::ranges::find(window_commands, command, &WindowCommand::name);
    if (found == std::end(window_commands))
        return Plugin::invoke(command, std::move(call));
    auto const label = string_member(call.args, "label");
    if (!label)
        return call.reject("missing window label");
    auto const window = call.app.get_window(*label);
    if (!window)
        return call.reject(fmt::format("window \"{}\" not found", *label));
    auto answer = found->run(*window);
    if (!answer)
        return call.reject(answer.error().text());
    call.resolve(std::move(*answer));
}

}  // namespace tovi::framework::plugins
