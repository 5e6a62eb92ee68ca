#pragma once
// A deterministic audio engine for tests. Capture devices play a prepared buffer (or 16-bit WAV file)
// into every running stream, either when the test calls deliver() or paced by a Clock in 10 ms periods
// (real time, accelerated, or a ManualClock that the test advances). Faults on demand: no default
// device, failing enumeration, builds, play or pause, a stream error mid-recording, a removed device,
// a failing output. Not modelled: device sharing limits, buffer sizes other than 10 ms.

#include "base/clock.h"
#include "os/audio_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tovi::sim {

// The audio vocabulary of the os layer, used unqualified below.
using os::InputBuffer;
using os::InputConfig;
using os::InputDataCallback;
using os::SampleFormat;
using os::StreamErrorCallback;
using os::SupportedInputRange;

class AudioEngine;
class InputStream;

struct InputDeviceSpec {
    std::string name = "Sim Microphone";
    std::expected<InputConfig, tovi::Error> default_config = InputConfig{48000, 1, SampleFormat::F32};
    std::expected<std::vector<SupportedInputRange>, tovi::Error> supported =
        std::vector<SupportedInputRange>{{8000, 96000, 1, SampleFormat::F32}, {8000, 96000, 2, SampleFormat::I16}};
    bool name_readable = true;
};

// Paced delivery: one buffer of `period` every `period / speed` on the clock.
struct Pacing {
    tovi::Clock* clock = &tovi::system_clock();
    std::chrono::milliseconds period{10};
    double speed = 1.0;
};

class InputDevice final : public os::InputDevice, public std::enable_shared_from_this<InputDevice> {
public:
    explicit InputDevice(InputDeviceSpec blueprint);
    ~InputDevice() override;

    std::expected<std::string, tovi::Error> name() const override;
    std::expected<InputConfig, tovi::Error> default_input_config() const override;
    std::expected<std::vector<SupportedInputRange>, tovi::Error> supported_input_configs() const override;
    std::expected<std::unique_ptr<os::InputStream>, tovi::Error>
    build_input_stream(InputConfig const& config, InputDataCallback on_data, StreamErrorCallback on_error) override;

    // ---- test controls ----
    // What the microphone hears, as floats in [-1, 1] interleaved for the stream's channel count;
    // after its end the device delivers silence. Each stream starts at the beginning when built.
    void set_source(std::vector<float> samples);
    std::expected<void, tovi::Error> set_source_wav(std::filesystem::path const& file);
    void set_pacing(std::optional<Pacing> pacing);
    // Decides, per attempted configuration, whether building fails and with which text.
    void fail_builds(std::function<std::optional<tovi::Error>(InputConfig const&)> rule);
    void fail_next_play(tovi::Error error);
    void fail_next_pause(tovi::Error error);
    // After `frames` more frames have been delivered, every stream reports `error` and falls silent.
    void fail_stream_after(std::size_t frames, tovi::Error error);
    // The audio server stops answering: every later build, play, pause and stream release blocks
    // until answer_again(). await_stuck_call waits (real time) until a call is blocked.
    void stop_answering();
    void answer_again();
    bool await_stuck_call(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Every later play() delivers `frames` frames at once, on the thread that started the stream:
    // a device whose first buffer is waiting the moment capture starts.
    void deliver_at_play(std::size_t frames);
    // Every running stream delivers `frames` frames now, on the calling thread, in 10 ms buffers.
    void deliver(std::size_t frames);
    std::vector<InputConfig> build_attempts() const;
    std::size_t open_streams() const;
    std::size_t running_streams() const;
    bool removed() const { return m_removed.load(); }

private:
    friend class AudioEngine;
    friend class InputStream;
    void remove();
    void forget(InputStream* stream);
    void wait_while_silent();

    InputDeviceSpec m_spec;
    mutable std::mutex m_mutex;
    std::mutex m_delivering;  // held while the test thread delivers; a stream waits for it to go away
    std::vector<float> m_source;
    std::optional<Pacing> m_pacing;
    std::function<std::optional<tovi::Error>(InputConfig const&)> m_build_rule;
    std::optional<tovi::Error> m_play_failure, m_pause_failure;
    std::size_t m_frames_at_play = 0;
    std::optional<std::pair<std::size_t, tovi::Error>> m_stream_failure;
    std::vector<InputConfig> m_attempts;
    std::vector<InputStream*> m_streams;
    std::atomic<bool> m_removed{false};
    std::mutex m_silence_mutex;
    std::condition_variable m_silence_changed;
    bool m_silent = false;
    std::size_t m_stuck_calls = 0;
};

struct PlayedSound {
    std::uint32_t sample_rate;
    std::uint16_t channels;
    std::vector<std::int16_t> samples;
};

class AudioEngine final : public os::AudioEngine {
public:
    std::shared_ptr<os::InputDevice> default_input_device() override;
    std::expected<std::vector<std::shared_ptr<os::InputDevice>>, tovi::Error> input_devices() override;
    std::expected<std::unique_ptr<os::OutputStream>, tovi::Error> open_default_output(std::uint32_t sample_rate,
                                                                                      std::uint16_t channels) override;
    // Reports adding, removing and choosing devices once a test has turned reporting on.
    bool watch_input_devices(std::function<void()> changed) override;

    // ---- test controls ----
    // Off at first: the engine then cannot tell changes, as some systems cannot.
    void report_device_changes(bool on);
    // The first device added becomes the default.
    std::shared_ptr<InputDevice> add_input_device(InputDeviceSpec blueprint = {});
    void set_default_input(std::shared_ptr<InputDevice> device);  // null: no default device
    // The device leaves the list; its streams report "The audio device was removed" and fall silent.
    void remove_input_device(std::shared_ptr<InputDevice> const& device);
    void fail_enumeration(std::optional<tovi::Error> error);
    void fail_output(std::optional<tovi::Error> error);
    std::vector<PlayedSound> played() const;

private:
    friend class OutputStream;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<InputDevice>> m_devices;
    std::shared_ptr<InputDevice> m_default;
    std::optional<tovi::Error> m_enumeration_failure, m_output_failure;
    std::vector<PlayedSound> m_played;
    bool m_reports_changes = false;
    std::function<void()> m_on_change;

    void report_change();
};

}  // namespace tovi::sim
