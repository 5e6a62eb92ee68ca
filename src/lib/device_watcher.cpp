#include "lib/device_watcher.h"

#include "audio/stream_setup.h"
#include "base/clock.h"
#include "lib/app_state.h"
#include "lib/platform.h"
#include "lib/tray.h"
#include "log/debug_log.h"

#include <algorithm>
#include <memory>

namespace tovi {
namespace {

// Names of the devices that can record, sorted byte-wise; an enumeration failure gives none.
std::vector<std::string> device_names(os::AudioEngine& engine)
{
    std::vector<std::string> names;
    if (auto devices = audio::list_audio_input_devices(engine))
        for (auto& device : *devices)
            names.push_back(std::move(device.name));
    std::ranges::sort(names);
    return names;
}

}  // namespace

void DeviceWatcher::pass()
{
    std::lock_guard passing(m_passing);
    auto& engine = platform_of(m_app).os.audio_engine();
    auto default_name = audio::default_input_device_name(engine);
    auto names = device_names(engine);
    if (m_names == names && m_default_name == default_name)
        return;

    debug_log("[Tray] Audio devices changed, updating menu");
    bool const device_appeared = std::ranges::any_of(names, [&](std::string const& name) {
        return !m_names || std::ranges::find(*m_names, name) == m_names->end();
    });
    // NOTE: the recorder always records from the default device; when that changes (or the device in
    // use went away) the recorder re-opens too, or recordings would come from a dead device.
    bool const default_changed = m_default_name != default_name && default_name.has_value();
    m_names = std::move(names);
    m_default_name = std::move(default_name);

    if (device_appeared || default_changed) {
        debug_log(device_appeared ? "[Tray] New audio input device detected, triggering recorder reinit"
                                  : "[Tray] Default audio input device changed, triggering recorder reinit");
        if (auto recorder = app_state(m_app).recorder.lock())
            (*recorder)->reinit_if_idle();
    }
    (void)m_app.emit("audio-devices-changed");
    m_app.run_on_main_thread([app = m_app] { refresh_tray_menu(app); });
}

void tray_device_watcher(framework::AppHandle const& app, StopSignal const& stop)
{
    auto watcher = std::make_shared<DeviceWatcher>(app);
    auto& platform = platform_of(app);
    auto& engine = platform.os.audio_engine();
    bool const reported = engine.watch_input_devices(
        [watcher, &executor = platform.executor] { executor.spawn([watcher] { watcher->pass(); }); });
    auto const interval = reported ? device_recheck_interval : device_poll_interval;
    while (!stop.stop_requested()) {
        watcher->pass();
        stop.sleep_for(platform.clock, interval);
    }
    engine.watch_input_devices({});
}

}  // namespace tovi
