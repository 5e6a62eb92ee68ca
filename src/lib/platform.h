#pragma once
// The operating-system services and the clock the shell works with, managed by the framework next
// to AppState so that every handler and thread that holds the application handle reaches them.
// The services outlive the application.

#include "base/clock.h"
#include "base/executor.h"
#include "framework/app.h"
#include "os/audio_engine.h"
#include "os/audio_sessions.h"
#include "os/known_folders.h"

namespace tovi {

struct Platform {
    os::AudioEngine& audio;
    os::AudioSessions& audio_sessions;
    os::KnownFolders& known_folders;
    Clock& clock;
    Executor& executor;   // asynchronous commands and the recognition pipeline
};

// The managed Platform; the program manages one before the event loop starts.
Platform& platform(framework::AppHandle const& app);
// The managed AppState.
struct AppState;
AppState& app_state(framework::AppHandle const& app);

}  // namespace tovi
