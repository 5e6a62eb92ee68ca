#include "audio/stream_setup.h"

#include "audio/input_config.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace tovi::audio {
namespace {

using Kind = RecorderError::Kind;

std::int64_t ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void to_json(nlohmann::ordered_json& json, AudioInputDevice const& device)
{
    json = {{"name", device.name}, {"is_default", device.is_default}};
}

std::expected<StreamSetup, RecorderError> build_input_stream(os::InputDevice& device, os::InputConfig const& config,
                                                             std::shared_ptr<CaptureShared> const& shared)
{
    auto on_data = [shared](os::InputBuffer const& buffer) {
        with_f32(buffer, [&](std::span<float const> samples, std::string_view label) {
            audio_callback(samples, label, *shared);
        });
    };
    auto on_error = [](Error const& error) {
        debug_log(fmt::format("[AudioCallback] Stream error: {}", error.text()));
    };
    auto stream = device.build_input_stream(config, std::move(on_data), std::move(on_error));
    if (!stream)
        return std::unexpected(RecorderError(Kind::BuildStream, stream.error().text()));
    return StreamSetup{std::move(*stream), config.sample_rate, config.channels};
}

std::expected<StreamSetup, RecorderError> init_audio_stream(os::AudioEngine& engine,
                                                            std::shared_ptr<CaptureShared> const& shared)
{
    auto const begin = std::chrono::steady_clock::now();
    debug_log("[init_audio_stream] === BEGIN ===");
    auto device = engine.default_input_device();
    if (!device)
        return std::unexpected(RecorderError(Kind::NoInputDevice));
    debug_log(fmt::format("[init_audio_stream] Using device: {}", device->name().value_or("Unknown")));

    auto const default_config = device->default_input_config();
    if (!default_config) {
        debug_log(fmt::format("[init_audio_stream] default_input_config() failed: {}, trying fallbacks...",
                              default_config.error().text()));
    } else {
        auto const& config = *default_config;
        debug_log(fmt::format("[init_audio_stream] Default config: sample_rate={}, channels={}, format={}",
                              config.sample_rate, config.channels, os::sample_format_name(config.format)));
        auto const build_start = std::chrono::steady_clock::now();
        auto built = build_input_stream(*device, config, shared);
        if (built) {
            debug_log(fmt::format("[init_audio_stream] Stream built with default config in {}ms. Total init={}ms",
                                  ms_since(build_start), ms_since(begin)));
            return built;
        }
        debug_log(fmt::format("[init_audio_stream] Default config build failed: {}, trying fallbacks...",
                              built.error().display()));
    }

    auto const ranges = device->supported_input_configs();
    if (!ranges)
        return std::unexpected(
            RecorderError(Kind::DefaultConfig, "Cannot enumerate configs: " + ranges.error().text()));
    auto candidates = input_config_candidates(*ranges);
    std::ranges::stable_sort(candidates, std::ranges::greater{}, input_config_score);
    debug_log(fmt::format("[init_audio_stream] Enumerating fallback configs: {} candidates", candidates.size()));

    std::optional<RecorderError> last_error;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto const& config = candidates[i];
        debug_log(fmt::format("[init_audio_stream] Fallback #{}: sample_rate={}, channels={}, format={} (score={})",
                              i + 1, config.sample_rate, config.channels, os::sample_format_name(config.format),
                              input_config_score(config)));
        auto built = build_input_stream(*device, config, shared);
        if (built) {
            debug_log(
                fmt::format("[init_audio_stream] Fallback #{} succeeded! Total init={}ms", i + 1, ms_since(begin)));
            return built;
        }
        debug_log(fmt::format("[init_audio_stream] Fallback #{} failed: {}", i + 1, built.error().display()));
        last_error = built.error();
    }
    auto const error = last_error        ? *last_error
                       : !default_config ? RecorderError(Kind::DefaultConfig, default_config.error().text())
                                         : RecorderError(Kind::BuildStream, "All configurations failed");
    debug_log(fmt::format("[init_audio_stream] All configurations failed. Returning error: {}", error.display()));
    return std::unexpected(error);
}

std::optional<std::string> default_input_device_name(os::AudioEngine& engine)
{
    if (auto device = engine.default_input_device())
        if (auto name = device->name())
            return *name;
    return std::nullopt;
}

std::expected<std::vector<AudioInputDevice>, std::string> list_audio_input_devices(os::AudioEngine& engine)
{
    auto const default_name = default_input_device_name(engine);
    auto const devices = engine.input_devices();
    if (!devices)
        return std::unexpected("Failed to enumerate devices: " + devices.error().text());
    std::vector<AudioInputDevice> listed;
    for (auto const& device : *devices) {
        auto const configs = device->supported_input_configs();
        if (!configs || configs->empty())
            continue;
        auto name = device->name();
        if (!name)
            continue;
        listed.push_back({*name, default_name == *name});
    }
    return listed;
}

void set_audio_input_device(std::string_view device_name)
{
    debug_log(fmt::format("[set_audio_input_device] Device selection noted: {}", device_name));
}

}  // namespace tovi::audio
