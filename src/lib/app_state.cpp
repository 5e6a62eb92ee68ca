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

}  // namespace tovi
