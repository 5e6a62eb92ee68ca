#pragma once
// A headless app for the framework's tests: the product's six windows, an authority that admits the
// event commands everywhere, and a host the test pumps.

#include "framework/app.h"
#include "framework/headless/headless_host.h"
#include "framework/json.h"

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::framework::test {

// For a headless host in tests: a dialog nobody scripted fails the running test.
void fail_unscripted_dialog(std::string const& title);

std::vector<WindowConfig> six_windows();
Context test_context();

struct TestApp {
    headless::HeadlessHost* host = nullptr;  // owned by the app
    std::optional<App> app;

    static TestApp build(Builder& builder, Context context = test_context());
    AppHandle handle() const { return app->handle(); }
    Window window(std::string_view label) const { return *handle().get_window(label); }
    headless::Page& page(std::string const& label) const { return host->page(label); }
    // start() and the ready event; fails the test if the app wants to end.
    void start(RunEventHandler on_run_event = {});
};

// Runs `work` on another thread and answers whether it finished within the limit, so a call that
// would block on the main thread fails the test instead of hanging it.
bool finishes_within(std::function<void()> work, std::chrono::milliseconds limit = std::chrono::seconds(2));

// A path written from the root ("/data/x") as an absolute path on this system: Windows needs a
// drive before the root, else the path is relative to the current drive.
std::string absolute_path(std::string_view from_root);

// A page's invoke answer as JSON text, "<none>" when there was none, for comparing in a test.
std::string dumped(std::optional<OrderedJson> const& envelope);

}  // namespace tovi::framework::test
