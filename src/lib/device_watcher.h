#pragma once
// Watches the microphones the system offers. On a change of the device list or of the default input
// device it tells the web UI ("audio-devices-changed"), rebuilds the tray menu on the main thread and,
// when a device appeared or the default changed, asks the recorder to re-open its input when idle.
// It looks every 2 s on a thread of its own; with an audio engine that reports changes it looks on
// each report instead (on the executor), and on its thread only every 30 s.

#include "base/stop_signal.h"
#include "framework/app.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

inline constexpr auto device_poll_interval = std::chrono::seconds(2);
// NOTE: polling every 2 s woke the program 8 times a second for nothing (each look is several round
// trips to the audio server). Where the engine reports changes, the thread only looks again in case
// the audio server restarted and its reports stopped with it.
inline constexpr auto device_recheck_interval = std::chrono::seconds(30);

class DeviceWatcher {
public:
    explicit DeviceWatcher(framework::AppHandle app) : m_app(std::move(app)) {}
    // One look at the devices; acts on a change. Any thread; one look at a time.
    void pass();

private:
    framework::AppHandle m_app;
    std::mutex m_passing;
    std::optional<std::vector<std::string>> m_names;  // sorted; none before the first pass
    std::optional<std::string> m_default_name;
};

// The watcher thread's body: a pass, then a pause, until `stop` is requested.
void tray_device_watcher(framework::AppHandle const& app, StopSignal const& stop);

}  // namespace tovi
