#include "lib/app_state.h"

namespace tovi {

std::string_view audio_format_debug_text(AudioFormat format)
{
    return format == AudioFormat::Wav ? "Wav" : "OggOpus";
}

bool is_logged_in(AppState& state)
{
    auto sid = state.sid.lock();
    return sid && **sid && !(**sid)->empty();
}

bool is_recorder_recording(AppState& state)
{
    auto recorder = state.recorder.lock();
    return recorder && (*recorder)->is_recording();
}

}  // namespace tovi
