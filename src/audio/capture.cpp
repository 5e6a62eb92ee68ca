#include "audio/capture.h"

#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tovi::audio {

float input_level(std::span<float const> samples)
{
    float sum = 0.0f;
    for (float sample : samples)
        sum += sample * sample;
    auto const count = static_cast<float>(std::max<std::size_t>(samples.size(), 1));
    return std::min(std::sqrt(sum / count) * 5.0f, 1.0f);
}

bool level_due(Clock::SteadyTime last, Clock::SteadyTime now)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - last) >= level_interval;
}

void audio_callback(std::span<float const> samples, std::string_view format_label, CaptureShared& shared)
{
    auto const previous = shared.callback_count.fetch_add(1);
    if (!shared.is_recording->load()) {
        auto ring = shared.ring_buffer.lock();
        if (!ring)
            return;
        auto& queue = **ring;
        queue.insert(queue.end(), samples.begin(), samples.end());
        if (queue.size() > ring_buffer_limit)
            queue.erase(queue.begin(), queue.begin() + static_cast<long>(queue.size() - ring_buffer_limit));
        return;
    }
    if (previous == 0)
        debug_log(
            fmt::format("[AudioCallback] FIRST callback after start! {} samples{}", samples.size(), format_label));
    auto state = shared.state.lock();
    if (!state)
        return;
    auto& capture = **state;
    capture.samples.insert(capture.samples.end(), samples.begin(), samples.end());
    if (capture.encoder)
        capture.encoder->process(samples);
    auto const now = shared.clock.steady_now();
    if (!level_due(capture.last_level_time, now))
        return;
    if (capture.app_handle)
        capture.app_handle("audio-level", json_number(input_level(samples)));
    capture.last_level_time = now;
}

}  // namespace tovi::audio
