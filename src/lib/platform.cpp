#include "lib/platform.h"

#include "lib/app_state.h"

namespace tovi {

Platform& platform_of(framework::AppHandle const& app) { return *app.state<Platform>(); }

AppState& app_state(framework::AppHandle const& app) { return *app.state<AppState>(); }

}  // namespace tovi
