#include "lib/platform.h"

#include "dictation/dictation.h"
#include "lib/app_state.h"

namespace tovi {

Platform& platform_of(framework::AppHandle const& app) { return *app.state<Platform>(); }

AppState& app_state(framework::AppHandle const& app) { return *app.state<AppState>(); }

BackgroundThreads& background_threads(framework::AppHandle const& app) { return *app.state<BackgroundThreads>(); }

dictation::Dictation& dictation_of(framework::AppHandle const& app) { return *app.state<dictation::Dictation>(); }

}  // namespace tovi
