#pragma once
// The last recording: its export as Ogg or WAV bytes and its playback on the default output, each
// playback on a thread of the program's thread set. The command bodies take AppState's last-recording slot.

#include "audio/recorder_types.h"
#include "base/background_threads.h"
#include "base/guarded.h"
#include "os/audio_engine.h"

#include <expected>
#include <memory>
#include <string>

namespace tovi::audio {

// A finished recording never changes, so it is shared rather than copied: with the pipeline, a
// re-send, a playback. Empty until the first recording.
using LastRecording = Guarded<std::shared_ptr<RecordingResult const>>;

class PlayerError {
public:
    enum class Kind { OutputStream, Decode, WavConversion };
    PlayerError(Kind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind kind() const { return m_kind; }
    std::string display() const;

private:
    Kind m_kind;
    std::string m_detail;
};

std::expected<Bytes, std::string> encode_wav(RecordingResult const& recording);

// Blocks until the sound has been played. Writes its "[Player]" lines to the standard output.
std::expected<void, PlayerError> play_recording(os::AudioEngine& engine, RecordingResult const& recording);
// Plays on a thread of `threads`, so that the exit waits for it (or counts it as abandoned). The
// engine must outlive the thread set.
void spawn_playback(BackgroundThreads& threads, os::AudioEngine& engine,
                    std::shared_ptr<RecordingResult const> recording);

// Command bodies.
std::expected<Bytes, std::string> get_last_recording_ogg(LastRecording& last);
std::expected<Bytes, std::string> get_last_recording_wav(LastRecording& last);
std::expected<void, std::string> play_last_recording(LastRecording& last, BackgroundThreads& threads,
                                                     os::AudioEngine& engine);

}  // namespace tovi::audio
