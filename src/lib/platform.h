#pragma once
// The operating-system services, the clock, the executor and the HTTP client the shell works with, managed by the
// framework next to AppState so that every handler and thread holding the application handle
// reaches them. All three outlive the application.

#include "api/http_client.h"
#include "base/background_threads.h"
#include "base/clock.h"
#include "base/executor.h"
#include "framework/app.h"
#include "os/services.h"

namespace tovi {

namespace dictation {
class Dictation;
}

struct Platform {
    os::Services& os;
    Clock& clock;
    Executor& executor;  // asynchronous commands and the recognition pipeline
    // The one HTTP client of the program, on `executor`; every service request shares its connections.
    api::http::HttpClient& http;
};

// The managed Platform; the program manages one before the event loop starts.
Platform& platform_of(framework::AppHandle const& app);
// The managed AppState.
struct AppState;
AppState& app_state(framework::AppHandle const& app);
// The managed BackgroundThreads: every thread the program starts, stopped and joined at exit.
BackgroundThreads& background_threads(framework::AppHandle const& app);
// The managed Dictation.
dictation::Dictation& dictation_of(framework::AppHandle const& app);

}  // namespace tovi
