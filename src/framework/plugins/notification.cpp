#include "framework/plugins/notification.h"

#include "framework/plugin_arguments.h"

#include <algorithm>
#include <span>
#include <vector>

namespace tovi::framework::plugins {
namespace {

struct Notification {
    std::string title, body;
};

std::expected<Notification, std::string> read_notification(Json const& options, Invoke const& call)
{
    if (!options.is_object())
        return std::unexpected(argument_error(call, "options", "expected an object"));
    auto title = optional_text(options, call, "title");
    if (!title)
        return std::unexpected(title.error());
    if (!*title)
        return std::unexpected(argument_error(call, "options", "missing required key title"));
    auto body = optional_text(options, call, "body");
    if (!body)
        return std::unexpected(body.error());
    return Notification{std::move(**title), body->value_or("")};
}

constexpr std::string_view answered_null[] = {
    "cancel", "remove_active", "register_action_types", "register_listener", "create_channel", "delete_channel"};
constexpr std::string_view answered_empty[] = {"get_pending", "get_active", "list_channels"};
constexpr std::string_view answered_granted[] = {"request_permission", "permission_state", "check_permissions"};

bool among(std::span<std::string_view const> names, std::string_view command)
{
    return std::ranges::find(names, command) != names.end();
}

}  // namespace

void NotificationPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "is_permission_granted")
        return call.resolve(true);
    if (among(answered_granted, command))
        return call.resolve("granted");
    if (among(answered_empty, command))
        return call.resolve(OrderedJson::array());
    if (among(answered_null, command))
        return call.resolve(nullptr);

    std::vector<Notification> notifications;
    if (command == "notify" || command == "show") {
        auto const options = call.args.is_object() ? call.args.value("options", Json()) : Json();
        auto notification = read_notification(options, call);
        if (!notification)
            return call.reject(notification.error());
        notifications.push_back(std::move(*notification));
    } else if (command == "batch") {
        auto const list = call.args.is_object() ? call.args.value("notifications", Json()) : Json();
        if (!list.is_array())
            return call.reject(argument_error(call, "notifications", "expected an array"));
        for (auto const& options : list) {
            auto notification = read_notification(options, call);
            if (!notification)
                return call.reject(notification.error());
            notifications.push_back(std::move(*notification));
        }
    } else {
        return Plugin::invoke(command, std::move(call));
    }
    m_executor.spawn([&shell = m_shell, notifications = std::move(notifications),
                      responder = std::make_shared<Responder>(std::move(call.responder))] {
        for (auto const& notification : notifications)
            if (auto shown = shell.show_notification(notification.title, notification.body); !shown)
                return responder->reject(shown.error().text());
        responder->resolve(nullptr);
    });
}

}  // namespace tovi::framework::plugins
