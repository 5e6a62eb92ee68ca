#pragma once
// The audio engine on PulseAudio: capture devices are the server's sources except the monitors of
// outputs, the default device is the server's default source, playback goes to the default sink.
// One threaded main loop per connection; its thread runs every stream callback (the capture thread).
// Calls may come from any thread except that loop's own.

#include "os/audio_engine.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace tovi::os::lnx {

// A connection to the PulseAudio server named by PULSE_SERVER (or the user's default), made on first
// use and again after the server went away.
class PulseConnection {
public:
    explicit PulseConnection(std::string client_name);
    ~PulseConnection();
    PulseConnection(PulseConnection const&) = delete;
    PulseConnection& operator=(PulseConnection const&) = delete;

    // Runs `body` with the loop locked and a ready context, or answers why there is none.
    // `body` must not lock the loop again.
    std::expected<void, tovi::Error> with_context(std::function<void(pa_threaded_mainloop*, pa_context*)> const& body);
    // The server's last error text, with the loop locked.
    static tovi::Error last_error(pa_context* context);
    // Waits, with the loop locked, until the operation has run its callback; then releases it.
    static void finish(pa_threaded_mainloop* loop, pa_operation* operation);
    // `changed` runs on the loop's thread whenever the server reports a change of its sources or of
    // its defaults, from the next connection on (each connection subscribes to the reports).
    void watch(std::function<void()> changed);

private:
    std::expected<void, tovi::Error> connect_locked();
    void report_change();

    std::string m_client_name;
    std::mutex m_connecting;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::mutex m_watch_mutex;
    std::function<void()> m_on_change;
};

class AudioEngine final : public os::AudioEngine {
public:
    explicit AudioEngine(std::string client_name = "Tovi");

    std::shared_ptr<os::InputDevice> default_input_device() override;
    std::expected<std::vector<std::shared_ptr<os::InputDevice>>, tovi::Error> input_devices() override;
    std::expected<std::unique_ptr<os::OutputStream>, tovi::Error> open_default_output(std::uint32_t sample_rate,
                                                                                      std::uint16_t channels) override;
    bool watch_input_devices(std::function<void()> changed) override;

private:
    std::string m_client_name;
    std::shared_ptr<PulseConnection> m_connection;
};

}  // namespace tovi::os::lnx
