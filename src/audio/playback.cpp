#include "audio/playback.h"

#include "audio/wav.h"

#include <fmt/format.h>

#include <cstdio>
#include <thread>

namespace tovi::audio {
namespace {

constexpr auto no_recording_text = "No recording available";

void print_player_line(std::FILE* stream, std::string const& line)
{
    std::fputs((line + "\n").c_str(), stream);
    std::fflush(stream);
}

using SharedRecording = std::shared_ptr<RecordingResult const>;

// The slot's recording, taken under its lock only for the taking: exporting or playing it
// leaves the slot free.
std::expected<SharedRecording, std::string> take_last(LastRecording& last)
{
    auto slot = last.lock();
    if (!slot)
        return std::unexpected(std::string(poisoned_lock_text));
    if (!**slot)
        return std::unexpected(std::string(no_recording_text));
    return **slot;
}

}  // namespace

std::string PlayerError::display() const
{
    switch (m_kind) {
    case Kind::OutputStream: return fmt::format("Failed to create output stream: {}", m_detail);
    case Kind::Decode: return fmt::format("Failed to decode audio: {}", m_detail);
    case Kind::WavConversion: return fmt::format("Failed to convert to WAV: {}", m_detail);
    }
    return {};
}

std::expected<Bytes, std::string> encode_wav(RecordingResult const& recording)
{
    return encode_wav(recording.samples, recording.sample_rate, recording.channels);
}

std::expected<void, PlayerError> play_recording(os::AudioEngine& engine, RecordingResult const& recording)
{
    auto const wav = encode_wav(recording);
    if (!wav)
        return std::unexpected(PlayerError(PlayerError::Kind::WavConversion, wav.error()));
    float const seconds = recording.sample_rate == 0 || recording.channels == 0
                              ? 0.0f
                              : static_cast<float>(recording.samples.size()) /
                                    static_cast<float>(recording.sample_rate) / recording.channels;
    print_player_line(stdout, fmt::format("[Player] Playing audio: {:.2f} seconds, {} Hz, {} channels", seconds,
                                          recording.sample_rate, recording.channels));
    auto output = engine.open_default_output(recording.sample_rate, recording.channels);
    if (!output)
        return std::unexpected(PlayerError(PlayerError::Kind::OutputStream, output.error().text()));
    auto const decoded = decode_wav(*wav);
    if (!decoded)
        return std::unexpected(PlayerError(PlayerError::Kind::Decode, decoded.error()));
    if (auto played = (*output)->play_to_end(decoded->samples); !played)
        return std::unexpected(PlayerError(PlayerError::Kind::OutputStream, played.error().text()));
    print_player_line(stdout, "[Player] Playback complete!");
    return {};
}

void spawn_playback(BackgroundThreads& threads, os::AudioEngine& engine,
                    std::shared_ptr<RecordingResult const> recording)
{
    threads.start([&engine, recording = std::move(recording)](StopSignal const&) {
        try {
            if (auto played = play_recording(engine, *recording); !played)
                print_player_line(stderr, fmt::format("[Player] Failed to play audio: {}", played.error().display()));
        } catch (std::exception const& e) {
            print_player_line(stderr, fmt::format("[Player] Failed to play audio: {}", e.what()));
        }
    });
}

std::expected<Bytes, std::string> get_last_recording_ogg(LastRecording& last)
{
    auto recording = take_last(last);
    if (!recording)
        return std::unexpected(recording.error());
    if ((*recording)->ogg_data.empty())
        return std::unexpected(std::string("No OGG data available"));
    return (*recording)->ogg_data;
}

std::expected<Bytes, std::string> get_last_recording_wav(LastRecording& last)
{
    auto recording = take_last(last);
    if (!recording)
        return std::unexpected(recording.error());
    return encode_wav(**recording);
}

std::expected<void, std::string> play_last_recording(LastRecording& last, BackgroundThreads& threads,
                                                     os::AudioEngine& engine)
{
    auto recording = take_last(last);
    if (!recording)
        return std::unexpected(recording.error());
    spawn_playback(threads, engine, std::move(*recording));
    return {};
}

}  // namespace tovi::audio
