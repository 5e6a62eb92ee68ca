#include "dictation/state.h"

namespace tovi::dictation {

bool is_logged_in(DictationState& state)
{
    auto sid = state.sid.lock();
    return sid && **sid && !(**sid)->empty();
}

bool is_recorder_recording(DictationState& state)
{
    auto recorder = state.recorder.lock();
    return recorder && (*recorder)->is_recording();
}

}  // namespace tovi::dictation
