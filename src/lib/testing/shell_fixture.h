#pragma once
// The real program's start-up on the headless host and the simulated desktop, for tests of the
// shell. The test thread is the main thread; run() pumps queued window work. The fixture ends the
// app (the exit event) when it goes away.

#include "base/executor.h"
#include "dictation/dictation.h"
#include "framework/app.h"
#include "framework/headless/headless_host.h"
#include "lib/app_state.h"
#include "lib/platform.h"
#include "lib/startup.h"
#include "log/testing/log_capture.h"
#include "os/sim/desktop.h"

#include <functional>
#include <memory>
#include <optional>

namespace tovi::test {

// Runs `work` on this thread while another thread moves `clock`, for work that waits on it (the
// exit waits for the hook's thread on the clock). Paced at about a fifth of real time, so that a
// limit on the clock never passes while a thread is merely being scheduled.
void with_clock_moving(ManualClock& clock, std::function<void()> const& work);

struct ShellOptions {
    std::vector<std::string> arguments = {"/usr/bin/tovi"};
    bool start = true;                 // run setup (the ready event) in the constructor
    Clock* clock = nullptr;            // the desktop's and the program's clock; the system clock when none
    os::Services* services = nullptr;  // what the program uses in place of the simulated desktop
    // The clock of the service client's time limits and pauses; the program's clock when none.
    // A clock of its own that stands still leaves the program's limits as the only ones running.
    Clock* service_clock = nullptr;
    Pages pages = Pages::Shown;
};

class ShellFixture {
public:
    explicit ShellFixture(ShellOptions options = {});
    ~ShellFixture();

    framework::AppHandle app() const { return m_app->handle(); }
    AppState& state() const { return app_state(app()); }
    dictation::Dictation& dictation() const { return dictation_of(app()); }
    framework::Window window(std::string_view label) const { return *app().get_window(label); }
    framework::WindowState window_state(std::string_view label) const { return *window(label).state(); }
    framework::headless::Page& page(std::string const& label) const { return m_host->page(label); }
    framework::headless::HeadlessHost& host() const { return *m_host; }
    void start();
    // The exit event, as when the loop ends; answers the exit code (none when never started).
    std::optional<int> finish();
    void run() const { m_host->run_until_idle(); }
    // Events the page of `label` received, by name.
    std::vector<framework::OrderedJson> received(std::string const& label, std::string const& event) const;
    // Invokes a command from the page of `label` and answers its envelope.
    framework::OrderedJson invoke(std::string const& label, std::string const& command,
                                  framework::Json args = framework::Json::object());

    Clock& clock;
    log::test::LogCapture log;
    sim::Desktop desktop{clock};
    sim::AudioEngine& audio = desktop.audio_engine();
    sim::AudioSessions& sessions = desktop.audio_sessions();

private:
    Executor m_executor{clock, 2};
    std::unique_ptr<Executor> m_service_executor;
    api::http::HttpClient m_http;
    framework::headless::HeadlessHost* m_host = nullptr;
    std::optional<framework::App> m_app;
    bool m_started = false;
};

}  // namespace tovi::test
