#include "framework/channel.h"

#include "framework/app_core.h"
#include "framework/plugin_arguments.h"

#include <limits>

namespace tovi::framework {

std::expected<Channel, Error> Channel::from_argument(Invoke const& call, std::string_view key)
{
    auto const refuse = [&] {
        return std::unexpected(Error(argument_error(call, key, R"(expected a channel {"__channel": <callback id>})")));
    };
    if (!call.args.is_object())
        return refuse();
    auto const found = call.args.find(key);
    if (found == call.args.end() || !found->is_object() || found->size() != 1 || !found->contains("__channel"))
        return refuse();
    auto const& id = (*found)["__channel"];
    if (!id.is_number_unsigned() || id.get<std::uint64_t>() == 0 ||
        id.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        return refuse();
    auto const& core = call.app.m_core;
    auto const page_load = core->page_load(call.window);
    if (!page_load)
        return refuse();
    return Channel(core, call.window, id.get<std::uint32_t>(), *page_load);
}

void Channel::send(OrderedJson message) const
{
    auto core = m_core.lock();
    if (!core)
        return;
    core->post([window = m_window, id = m_id, page_load = m_page_load, message = std::move(message)](AppCore& owner) {
        if (owner.page_load(window) == page_load)
            owner.host->deliver(window, id, message);
    });
}

}  // namespace tovi::framework
