#pragma once
// Notifications on Linux: the desktop's notification service (org.freedesktop.Notifications) on
// the session bus, reached over a connection of its own for each notification, so that nothing is
// cached from a bus that may have gone. Blocking for at most a few seconds; any thread.

#include "base/error.h"
#include "os/linux/environment.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::os::lnx {

// The session bus: $DBUS_SESSION_BUS_ADDRESS, else the per-user bus socket in $XDG_RUNTIME_DIR;
// none when neither is there.
std::optional<std::string> session_bus_address(Environment const& environment);

// Shows one notification from `app_name` through the notification service on the bus at
// `bus_address`. Fails with "No notification service is running: ..." when the bus cannot be
// reached or nobody on it serves notifications.
std::expected<void, tovi::Error> notify_on_bus(std::string const& bus_address, std::string_view app_name,
                                               std::string_view title, std::string_view body);

}  // namespace tovi::os::lnx
