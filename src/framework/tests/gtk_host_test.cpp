// The gtk host on a real X display (the test scripts start Xvfb and export DISPLAY): the fixture
// page is served from the embedded asset table, invokes commands, receives an event and a script
// evaluation, and the window flags hold.

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>

namespace tovi::framework {
namespace {

struct Report {
    std::string window;
    std::string step;
    Json detail;
};

Context fixture_context()
{
    Context context;
    context.identifier = "com.tovi.gtk-test";
    context.assets = embedded_assets();
    WindowConfig main{.label = "main", .url = "index.html", .title = "Main", .size = {480, 680}, .center = true};
    WindowConfig toast{.label = "toast", .url = "/toast", .size = {160, 80}};
    toast.resizable = false;
    toast.focus = false;
    toast.decorations = false;
    toast.transparent = true;
    toast.always_on_top = true;
    toast.skip_taskbar = true;
    context.windows = {main, toast};
    for (auto const* command : {"listen", "unlisten", "emit", "emit_to"})
        context.authority.allow(std::string{"plugin:event|"} + command, {{"*"}, std::nullopt});
    return context;
}

bool find_step(std::vector<Report> const& reports, std::string const& window, std::string const& step, Report* out)
{
    for (auto const& report : reports)
        if (report.window == window && report.step == step) {
            *out = report;
            return true;
        }
    return false;
}

TEST(GtkHost, FixturePageInvokesReceivesEventAndEvalAndTheWindowFlagsHold)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "DISPLAY is not set: run through scripts/test.sh, which starts Xvfb";
    auto created = gtk::GtkHost::create();
    ASSERT_TRUE(created) << created.error().text();
    auto* host = created->get();

    std::vector<Report> reports;
    std::optional<gtk::NativeWindowFlags> toast_at_start, main_at_start, toast_shown;
    Builder builder;
    builder
        .invoke_handler([&](Invoke call) {
            if (call.command == "fails")
                return call.reject("Recorder is not recording");
            if (call.command != "fixture_report")
                return call.reject("unexpected command " + call.command);
            reports.push_back({call.window, call.args.value("step", ""), call.args.value("detail", Json{})});
            call.resolve(nullptr);
            auto const& step = reports.back().step;
            auto const window = call.app.get_window(call.window);
            if (call.window == "toast" && step == "listening") {
                (void)call.app.emit_to("toast", "ping", OrderedJson{{"n", 1}});
            } else if (call.window == "toast" && step == "event") {
                (void)window->eval(R"(window.__updateResultContent && window.__updateResultContent("hi", null, "en", false))");
            } else if (call.window == "toast" && step == "eval") {
                toast_shown = host->native_flags("toast");
                call.app.exit(0);
            } else if (step == "failed") {
                call.app.exit(3);
            }
        })
        .setup([&](AppHandle const& app) -> std::expected<void, Error> {
            toast_at_start = host->native_flags("toast");
            main_at_start = host->native_flags("main");
            (void)app.get_window("toast")->show();
            return {};
        });
    auto app = builder.build(fixture_context(), std::move(*created));
    ASSERT_TRUE(app);

    // A watchdog, not a wait: if the page never finishes, the loop ends and the test fails.
    auto const handle = app->handle();
    auto const watchdog = g_timeout_add_seconds(
        20, +[](gpointer data) -> gboolean {
            static_cast<AppHandle const*>(data)->exit(2);
            return G_SOURCE_REMOVE;
        },
        const_cast<AppHandle*>(&handle));
    int const code = app->run();
    g_source_remove(watchdog);
    ASSERT_EQ(code, 0) << "the fixture page did not finish (2: time-out, 3: page error)";

    ASSERT_TRUE(toast_at_start && main_at_start && toast_shown);
    EXPECT_FALSE(toast_at_start->mapped);
    EXPECT_FALSE(main_at_start->mapped);
    EXPECT_TRUE(toast_at_start->skip_taskbar);
    EXPECT_FALSE(toast_at_start->decorated);
    EXPECT_TRUE(toast_at_start->rgba_visual);
    EXPECT_TRUE(toast_at_start->transparent_background);
    EXPECT_FALSE(main_at_start->skip_taskbar);
    EXPECT_TRUE(main_at_start->decorated);
    EXPECT_TRUE(toast_shown->mapped);
    EXPECT_TRUE(toast_shown->keep_above_requested);

    Report report;
    ASSERT_TRUE(find_step(reports, "toast", "loaded", &report));
    EXPECT_EQ(report.detail, (Json{{"label", "toast"}, {"platform", "linux"}, {"path", "/toast"}}));
    ASSERT_TRUE(find_step(reports, "main", "loaded", &report)) << "a page in a window never shown still runs";
    EXPECT_EQ(report.detail["path"], "/");
    ASSERT_TRUE(find_step(reports, "toast", "rejected", &report));
    EXPECT_EQ(report.detail, (Json{{"value", "Recorder is not recording"}, {"type", "string"}}));
    Report listening;
    ASSERT_TRUE(find_step(reports, "toast", "listening", &listening));
    ASSERT_TRUE(find_step(reports, "toast", "event", &report));
    EXPECT_EQ(report.detail, (Json{{"event", "ping"}, {"id", listening.detail["eventId"]}, {"payload", {{"n", 1}}}}));
    EXPECT_FALSE(find_step(reports, "main", "event", &report)) << "emit_to reached another window";
    ASSERT_TRUE(find_step(reports, "toast", "eval", &report));
    EXPECT_EQ(report.detail, (Json{{"text", "hi"}, {"original", nullptr}, {"language", "en"}, {"isError", false}}));
}

}  // namespace
}  // namespace tovi::framework
