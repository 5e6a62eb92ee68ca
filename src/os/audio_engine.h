#pragma once
// The shared-mode audio engine as Windows presents it: capture devices with their default and
// supported configurations, capture streams in any sample format, and playback on the default output.
// Device and engine calls may come from any thread; each stream's callbacks run on the engine's own
// capture thread.

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tovi::os {

// In this order; the recorder ranks formats by it.
enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

constexpr char const* sample_format_name(SampleFormat format)
{
    constexpr char const* names[] = {"I8", "I16", "I32", "I64", "U8", "U16", "U32", "U64", "F32", "F64"};
    return names[static_cast<int>(format)];
}

constexpr std::size_t sample_format_bytes(SampleFormat format)
{
    constexpr std::size_t sizes[] = {1, 2, 4, 8, 1, 2, 4, 8, 4, 8};
    return sizes[static_cast<int>(format)];
}

struct InputConfig {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    SampleFormat format = SampleFormat::F32;
    friend bool operator==(InputConfig const&, InputConfig const&) = default;
};

// One entry of a device's supported input configurations.
struct SupportedInputRange {
    std::uint32_t min_sample_rate = 0;
    std::uint32_t max_sample_rate = 0;
    std::uint16_t channels = 0;
    SampleFormat format = SampleFormat::F32;
};

// One buffer of interleaved samples in the stream's format; `data` holds `samples` values.
struct InputBuffer {
    SampleFormat format;
    void const* data;
    std::size_t samples;
};

// Runs on the engine's capture thread for every buffer. Must not block for long and must never
// start, pause or drop its own stream.
using InputDataCallback = std::function<void(InputBuffer const&)>;
// Runs on the engine's capture thread when the stream fails (device removed, server gone). The
// stream is not stopped by the engine; the owner decides.
using StreamErrorCallback = std::function<void(tovi::Error const&)>;

// A built capture stream; created paused. Dropping it closes the device and, once the destructor has
// returned, no callback runs any more.
class InputStream {
public:
    virtual ~InputStream() = default;
    virtual std::expected<void, tovi::Error> play() = 0;
    virtual std::expected<void, tovi::Error> pause() = 0;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual std::expected<std::string, tovi::Error> name() const = 0;
    virtual std::expected<InputConfig, tovi::Error> default_input_config() const = 0;
    virtual std::expected<std::vector<SupportedInputRange>, tovi::Error> supported_input_configs() const = 0;
    // The engine's default buffer size.
    virtual std::expected<std::unique_ptr<InputStream>, tovi::Error>
    build_input_stream(InputConfig const& config, InputDataCallback on_data, StreamErrorCallback on_error) = 0;
};

// A stream on the default output device, 16-bit interleaved PCM.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Blocks until every sample has been played.
    virtual std::expected<void, tovi::Error> play_to_end(std::span<std::int16_t const> samples) = 0;
};

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Null when the system has no default capture device.
    virtual std::shared_ptr<InputDevice> default_input_device() = 0;
    // Every capture endpoint (loopback of outputs excluded), in the engine's order.
    virtual std::expected<std::vector<std::shared_ptr<InputDevice>>, tovi::Error> input_devices() = 0;
    virtual std::expected<std::unique_ptr<OutputStream>, tovi::Error> open_default_output(std::uint32_t sample_rate,
                                                                                          std::uint16_t channels) = 0;
    // Calls `changed` whenever the capture devices or the default one may have changed, on a thread
    // of the engine's own; `changed` must not call the engine, only pass the news on. Answers false
    // when this engine cannot tell (its callers poll instead). An empty function stops the reports.
    virtual bool watch_input_devices(std::function<void()> changed)
    {
        (void)changed;
        return false;
    }
};

}  // namespace tovi::os
