#include "framework/tests/test_app.h"
#include "os/sim/process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

namespace tovi::framework {
namespace {

using test::TestApp;

TEST(App, SetupRunsAtFirstReadyWithEveryWindowHiddenThenExitIsRaisedOnce)
{
    std::vector<std::string> seen;
    Builder builder;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        seen.push_back("setup");
        for (auto const& window : app.windows())
            if (window.is_visible().value_or(true))
                seen.push_back("visible:" + window.label());
        seen.push_back(fmt::format("windows:{}", app.windows().size()));
        return {};
    });
    auto test = TestApp::build(builder);
    test.start([&](AppHandle const&, RunEvent event) { seen.push_back(event == RunEvent::Ready ? "ready" : "exit"); });

    EXPECT_EQ(test.app->finish(), 0);
    EXPECT_EQ(test.app->finish(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"setup", "windows:6", "ready", "exit"}));
}

TEST(App, FailedSetupEndsTheLoopWithAnErrorAndNoReadyEvent)
{
    Builder builder;
    builder.setup([](AppHandle const&) -> std::expected<void, Error> { return std::unexpected(Error{"no tray"}); });
    auto test = TestApp::build(builder);
    std::vector<RunEvent> events;
    test.start([&](AppHandle const&, RunEvent event) { events.push_back(event); });

    EXPECT_TRUE(test.host->quit_requested());
    EXPECT_EQ(test.app->finish(), 1);
    EXPECT_EQ(events, std::vector<RunEvent>{RunEvent::Exit});
}

TEST(App, ReportsItsFailuresToTheSinkPassedIn)
{
    std::vector<std::string> failures;
    Builder builder;
    builder.failure_sink([&](std::string_view failure) { failures.emplace_back(failure); });
    auto test = TestApp::build(builder);
    test.start();
    test.handle().run_on_main_thread([] { throw std::runtime_error("broken"); });
    test.host->run_until_idle();
    EXPECT_EQ(failures, std::vector<std::string>{"a main-thread task failed: broken"});

    Builder failing;
    failing.failure_sink([&](std::string_view failure) { failures.emplace_back(failure); });
    failing.setup([](AppHandle const&) -> std::expected<void, Error> { return std::unexpected(Error{"no tray"}); });
    auto ended = TestApp::build(failing);
    ended.start();
    EXPECT_EQ(ended.app->finish(), 1);
    EXPECT_EQ(failures.back(), "fatal: setup failed: no tray");
}

TEST(App, KeepsOneManagedStatePerType)
{
    Builder builder;
    EXPECT_TRUE(builder.manage(std::make_shared<int>(7)));
    EXPECT_FALSE(builder.manage(std::make_shared<int>(8)));
    auto test = TestApp::build(builder);

    ASSERT_NE(test.handle().state<int>(), nullptr);
    EXPECT_EQ(*test.handle().state<int>(), 7);
    EXPECT_EQ(test.handle().state<double>(), nullptr);
}

TEST(App, RefusesAnEmptyOrRepeatedWindowLabel)
{
    for (std::string const label : {"", "main"}) {
        SCOPED_TRACE(label);
        auto context = test::test_context();
        context.windows.push_back({.label = label});
        Builder builder;
        auto app = builder.build(std::move(context), std::make_unique<headless::HeadlessHost>());
        EXPECT_FALSE(app.has_value());
    }
}

TEST(App, RunEndsWithTheExitCodeAskedFromAnotherThread)
{
    Builder builder;
    std::thread asker;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        asker = std::thread([app] { app.exit(3); });
        return {};
    });
    auto test = TestApp::build(builder);
    int exits = 0;
    EXPECT_EQ(test.app->run([&](AppHandle const&, RunEvent event) { exits += event == RunEvent::Exit; }), 3);
    asker.join();
    EXPECT_EQ(exits, 1);
}

TEST(App, RestartEndsTheLoopAndStartsTheProgramFileAgainWithTheSameArguments)
{
    using Replacement = sim::Process::Replacement;
    struct Case {
        std::string_view name;
        std::optional<std::filesystem::path> executable;  // what the system names when the builder asks
        std::optional<Error> fault;
        std::vector<Replacement> replaced;
        std::vector<std::string> failures;
        std::optional<Error> start_refused = {};  // refused before the loop ends: the loop runs on
    };
    Case const cases[] = {
        {"started in place", "/opt/tovi/tovi", {}, {{"/opt/tovi/tovi", {"tovi", "--autostart"}}}, {}},
        {"the system refuses",
         "/opt/tovi/tovi",
         Error{"/opt/tovi/tovi: Permission denied"},
         {},
         {"restart failed: could not start the program again (/opt/tovi/tovi: Permission denied)"}},
        {"the program file is unknown", std::nullopt, {}, {}, {"restart failed: the program file is not known"}},
        {"the program file cannot start",
         "/opt/tovi/tovi",
         {},
         {},
         {"restart failed: could not start the program again (/opt/tovi/tovi: Exec format error)"},
         Error{"/opt/tovi/tovi: Exec format error"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Process process{c.executable};
        if (c.fault)
            process.fail_next_replace(*c.fault);
        process.refuse_start(c.start_refused);
        std::vector<std::string> failures;
        Builder builder;
        builder.args({"tovi", "--autostart"})
            .process(process)
            .failure_sink([&](std::string_view failure) { failures.emplace_back(failure); })
            .setup([&](AppHandle const& app) -> std::expected<void, Error> {
                // A refused restart leaves the loop running; this test then ends it.
                if (auto const refused = app.restart(); !refused) {
                    failures.push_back(refused.error().text());
                    app.exit(0);
                }
                return {};
            });
        // An update renames a new file over the program's path before the restart: the path
        // resolved at start-up is the one started, not what the system names by then.
        process.set_executable("/tmp/old-file (deleted)");
        auto test = TestApp::build(builder);
        EXPECT_EQ(test.app->run(), 0);
        EXPECT_EQ(process.replacements(), c.replaced);
        EXPECT_EQ(failures, c.failures);
    }
}

TEST(App, MainThreadWorkQueuedFromAnyThreadRunsInOrderOnTheMainThread)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.start();
    std::vector<int> order;
    std::vector<bool> on_main;
    auto const handle = test.handle();
    ASSERT_TRUE(test::finishes_within([&] {
        for (int i = 0; i < 3; ++i)
            handle.run_on_main_thread([&, i] {
                order.push_back(i);
                on_main.push_back(handle.is_main_thread());
            });
    }));
    EXPECT_TRUE(order.empty());
    test.host->run_until_idle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(on_main, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace tovi::framework
