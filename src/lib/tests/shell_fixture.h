#pragma once
// The program's own context (its six windows) on the headless host, with AppState managed, for
// tests of the shell. The test thread is the main thread; run() pumps queued window work.

#include "framework/app.h"
#include "framework/headless/headless_host.h"
#include "lib/app_state.h"
#include "log/testing/log_capture.h"

#include <memory>
#include <optional>

namespace tovi::testing {

class ShellFixture {
public:
    explicit ShellFixture(framework::Builder builder = {});

    framework::AppHandle app() const { return m_app->handle(); }
    AppState& state() const { return *m_state; }
    framework::Window window(std::string_view label) const { return *app().get_window(label); }
    framework::WindowState window_state(std::string_view label) const { return *window(label).state(); }
    framework::headless::Page& page(std::string const& label) const { return m_host->page(label); }
    framework::headless::HeadlessHost& host() const { return *m_host; }
    void run() const { m_host->run_until_idle(); }
    // Events the page of `label` received, by name.
    std::vector<framework::OrderedJson> received(std::string const& label, std::string const& event) const;

    log::testing::LogCapture log;

private:
    std::shared_ptr<AppState> m_state = std::make_shared<AppState>();
    framework::headless::HeadlessHost* m_host = nullptr;
    std::optional<framework::App> m_app;
};

}  // namespace tovi::testing
