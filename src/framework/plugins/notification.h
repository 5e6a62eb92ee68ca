#pragma once
// "plugin:notification|<command>": notifications from the pages, shown by the desktop
// (os::Shell::show_notification). A notification is {title, body} (body optional).
//   notify {options}, show {options}  -> null once shown; the desktop's failure text otherwise
//                                        ("No notification service is running: ...")
//   batch {notifications: [options]}  -> null once all are shown; stops at the first failure
//   is_permission_granted -> true; request_permission, permission_state, check_permissions ->
//   "granted": the program needs no permission to notify on either system
//   get_pending, get_active, list_channels -> []: nothing is scheduled, kept or grouped
//   cancel, remove_active, register_action_types, register_listener, create_channel,
//   delete_channel -> null, for the same reason
// Showing may wait on the desktop (a session bus that is slow to answer): it runs on the
// executor's shared lane, and the answer comes from there.

#include "base/executor.h"
#include "framework/app.h"
#include "os/shell.h"

namespace tovi::framework::plugins {

class NotificationPlugin final : public Plugin {
public:
    // `shell` and `executor` outlive the plugin's tasks (the executor joins them first).
    NotificationPlugin(os::Shell& shell, Executor& executor) : m_shell(shell), m_executor(executor) {}
    std::string_view name() const override { return "notification"; }
    void invoke(std::string_view command, Invoke call) override;

private:
    os::Shell& m_shell;
    Executor& m_executor;
};

}  // namespace tovi::framework::plugins
