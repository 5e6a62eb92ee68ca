#include "lib/app_state.h"

namespace tovi {

std::string_view audio_format_debug_text(AudioFormat format) { return format == AudioFormat::Wav ? "Wav" : "OggOpus"; }

}  // namespace tovi
