#pragma once
// A capture stream on WASAPI in shared mode. It runs a thread of its own (the capture thread), which
// opens the endpoint, owns the audio client, drains it while the stream plays and runs every
// callback; play and pause are handed to it and answered once done.

#include "os/audio_engine.h"

#include <memory>
#include <string>

namespace tovi::os::win32 {

// Built paused; fails as the endpoint or the format does.
std::expected<std::unique_ptr<InputStream>, tovi::Error> open_capture_stream(std::wstring device_id,
                                                                             InputConfig const& config,
                                                                             InputDataCallback on_data,
                                                                             StreamErrorCallback on_error);

}  // namespace tovi::os::win32
