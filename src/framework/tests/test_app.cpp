#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovi::framework::test {

std::vector<WindowConfig> six_windows()
{
    auto floating = [](std::string label, std::string url, LogicalSize size) {
        WindowConfig config{.label = std::move(label), .url = std::move(url), .size = size};
        config.resizable = false;
        config.focus = false;
        config.decorations = false;
        config.transparent = true;
        config.always_on_top = true;
        config.skip_taskbar = true;
        return config;
    };
    WindowConfig main{.label = "main", .url = "index.html", .title = "Main", .size = {480, 680}, .center = true};
    auto result = floating("result", "/result", {520, 420});
    result.min_size = LogicalSize{400, 150};
    result.focus = true;
    auto tip = floating("feature-tip", "/feature-tip", {340, 160});
    tip.visible_on_all_workspaces = true;
    WindowConfig onboarding{.label = "onboarding", .url = "/onboarding-v2", .size = {960, 640}, .center = true};
    onboarding.resizable = false;
    onboarding.decorations = false;
    return {main,   floating("toast", "/toast", {160, 80}),
            result, floating("login-prompt", "/login-prompt", {340, 180}),
            tip,    onboarding};
}

Context test_context()
{
    Context context;
    context.identifier = "com.tovi.test";
    context.product_name = "Tovi Test";
    context.version = "0.1.0";
    context.windows = six_windows();
    for (auto const* command : {"listen", "unlisten", "emit", "emit_to"})
        context.authority.allow(std::string{"plugin:event|"} + command, {{"*"}, std::nullopt});
    return context;
}

void fail_unscripted_dialog(std::string const& title)
{
    ADD_FAILURE() << "a dialog nobody scripted was shown: \"" << title << "\"";
}

TestApp TestApp::build(Builder& builder, Context context)
{
    auto host = std::make_unique<headless::HeadlessHost>(fail_unscripted_dialog);
    TestApp result;
    result.host = host.get();
    auto app = builder.build(std::move(context), std::move(host));
    EXPECT_TRUE(app.has_value()) << (app ? "" : app.error().text());
    result.app.emplace(std::move(*app));
    return result;
}

void TestApp::start(RunEventHandler on_run_event)
{
    auto const code = app->start(std::move(on_run_event));
    EXPECT_FALSE(code.has_value()) << "the app ended at start with code " << code.value_or(0);
    host->run_until_idle();
}

bool finishes_within(std::function<void()> work, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread worker([work = std::move(work), done] {
        work();
        done->set_value();
    });
    bool const finished_in_time = finished.wait_for(limit) == std::future_status::ready;
    if (finished_in_time)
        worker.join();
    else
        worker.detach();  // a hung call must not hang the test run too; the test fails instead
    return finished_in_time;
}

std::string absolute_path(std::string_view from_root)
{
#ifdef _WIN32
    return "C:" + std::string(from_root);
#else
    return std::string(from_root);
#endif
}

std::string dumped(std::optional<OrderedJson> const& envelope) { return envelope ? dump_json(*envelope) : "<none>"; }

}  // namespace tovi::framework::test
