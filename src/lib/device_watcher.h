#pragma once
// Watches the microphones the system offers. On a change of the device list or of the default input
// device it tells the web UI ("audio-devices-changed"), rebuilds the tray menu on the main thread and,
// when a device appeared or the default changed, asks the recorder to re-open its input when idle.
// It polls every 2 s on a thread of its own.

#include "base/stop_signal.h"
#include "framework/app.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

inline constexpr auto device_poll_interval = std::chrono::seconds(2);

class DeviceWatcher {
public:
    explicit DeviceWatcher(framework::AppHandle app) : m_app(std::move(app)) {}
    // One look at the devices; acts on a change.
    void pass();

private:
    framework::AppHandle m_app;
    std::optional<std::vector<std::string>> m_names;  // sorted; none before the first pass
    std::optional<std::string> m_default_name;
};

// The watcher thread's body: a pass, then a pause, until `stop` is requested.
void tray_device_watcher(framework::AppHandle const& app, StopSignal const& stop);

}  // namespace tovi
