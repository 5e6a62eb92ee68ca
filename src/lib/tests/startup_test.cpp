#include "audio/mute.h"
#include "base/abandoned_threads.h"
#include "framework/plugins/store.h"
#include "lib/interface_commands.h"
#include "lib/result_window.h"
#include "lib/startup.h"
#include "lib/testing/shell_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace tovi {
namespace {

using framework::OrderedJson;
using test::ShellFixture;
using test::ShellOptions;
namespace fs = std::filesystem;

TEST(BuildApp, BuildsTheContextOnAThreadWithAn8MiBStackOrStops)
{
    ShellFixture built(ShellOptions{.start = false});
    EXPECT_EQ(built.desktop.threads().stack_requests(), std::vector<std::size_t>{8'388'608});

    sim::Desktop desk;
    Executor executor(desk.clock(), 1);
    api::http::HttpClient http(executor);
    desk.threads().fail_next(std::make_error_code(std::errc::resource_unavailable_try_again));
    auto const failed = build_app({.host = std::make_unique<framework::headless::HeadlessHost>(),
                                   .platform = {desk, desk.clock(), executor, http}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "unable to create thread with 8MiB stack");
}

TEST(Setup, ManualLaunchShowsMainAndCompletes)
{
    ShellFixture shell;
    EXPECT_TRUE(shell.window_state("main").visible);
    for (auto const* label : {"toast", "result", "login-prompt", "feature-tip", "onboarding"})
        EXPECT_FALSE(shell.window_state(label).visible) << label;
    EXPECT_FALSE(is_autostart_launch());
    EXPECT_TRUE(shell.app().has_tray("main-tray"));
    EXPECT_TRUE(shell.desktop.url_schemes().is_registered("qorn-tovi"));
    EXPECT_TRUE(shell.desktop.url_schemes().is_registered("tovimark"));

    // The order of the start-up steps, as the log tells it.
    std::vector<std::string> const milestones{
        "[App] Tovi client starting...", "[App] Main window shown (manual launch)", "[FocusTracker] Module initialized",
        "[App] System tray created",     "[App] Pre-warming audio device",          "[App] Setup complete"};
    auto const lines = shell.log.lines();
    auto at = lines.begin();
    for (auto const& milestone : milestones) {
        at = std::find_if(at, lines.end(),
                          [&](std::string const& line) { return line.find(milestone) != std::string::npos; });
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << milestone;
    }
    auto const app_data = *shell.desktop.known_folders().folder(os::KnownFolder::LocalAppData);
    EXPECT_TRUE(fs::exists(app_data / "com.tovi.app" / "logs" / "tovi-debug.log"));
}

TEST(Setup, AutostartLaunchStaysHiddenAndReRegisters)
{
    ShellFixture shell(ShellOptions{.arguments = {"/usr/bin/tovi", "--autostart"}, .start = false});
    auto& entry = shell.desktop.start_at_login();
    ASSERT_TRUE(entry.enable({}));  // an entry from an older version, without the flag
    shell.start();
    EXPECT_FALSE(shell.window_state("main").visible);
    EXPECT_TRUE(is_autostart_launch());
    EXPECT_NE(entry.command_line().value_or("").find("--autostart"), std::string::npos);
    EXPECT_TRUE(shell.log.logged("[App] Main window stays hidden (autostart)"));
    IS_AUTOSTART_LAUNCH = false;
}

TEST(Setup, AutostartMatchesTheWholeArgumentOnly)
{
    ShellFixture shell(ShellOptions{.arguments = {"/usr/bin/tovi", "--Autostart", "--autostart=1"}});
    EXPECT_TRUE(shell.window_state("main").visible);
    EXPECT_FALSE(shell.desktop.start_at_login().command_line());  // not enabled: nothing registered
}

TEST(Setup, WithoutATrayHostTheTrayDoesNotClaimToBeShownAndStartUpGoesOn)
{
    ShellFixture shell(ShellOptions{.start = false});
    shell.host().set_no_tray_host("no tray host runs on this desktop");
    shell.start();
    EXPECT_TRUE(shell.log.logged("[App] System tray not shown: no tray host runs on this desktop"));
    EXPECT_TRUE(shell.log.never_logged("[App] System tray created"));
    EXPECT_TRUE(shell.log.logged("[App] Setup complete"));
}

TEST(Setup, SchemeRegistrationFailureIsLoggedAndStartUpGoesOn)
{
    ShellFixture shell(ShellOptions{.start = false});
    shell.desktop.url_schemes().fail_next(Error("registry refused"));
    shell.start();
    EXPECT_TRUE(shell.log.logged("[App] Deep link registration skipped (qorn-tovi): registry refused"));
    EXPECT_TRUE(shell.desktop.url_schemes().is_registered("tovimark"));
    EXPECT_TRUE(shell.log.logged("[App] Setup complete"));
}

TEST(Setup, UpdateMarkerIsRemovedAndMainBroughtForward)
{
    ShellFixture shell(ShellOptions{.start = false});
    auto const marker =
        *shell.desktop.known_folders().folder(os::KnownFolder::LocalAppData) / "com.tovi.app" / ".update-pending";
    fs::create_directories(marker.parent_path());
    std::ofstream(marker).put('\n');
    shell.start();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(shell.log.logged("[App] Post-update launch detected, marker removed"));
    EXPECT_TRUE(shell.log.logged("[App] Main window brought to foreground (post-update)"));
}

TEST(Setup, OnboardingWindowFitsItsMonitor)
{
    struct Case {
        std::uint32_t width, height;
        double scale;
        double expected_width, expected_height;
    };
    Case const cases[] = {
        {2560, 1440, 1.5, 960, 640},
        {1366, 768, 1.25, 874.24, 491.52},
        {1280, 720, 1.0, 960, 576},
    };
    for (auto const& c : cases) {
        auto const size =
            onboarding_target_size(framework::Monitor{.size = {c.width, c.height}, .scale_factor = c.scale});
        EXPECT_NEAR(size.width, c.expected_width, 1e-9);
        EXPECT_NEAR(size.height, c.expected_height, 1e-9);
    }
    ShellFixture shell;
    EXPECT_EQ(shell.window_state("onboarding").size, (framework::PhysicalSize{960, 640}));
}

TEST(WindowEvents, ClosingMainHidesItAndClosingOnboardingBringsMainBack)
{
    ShellFixture shell;
    shell.host().request_close("main");
    shell.run();
    EXPECT_FALSE(shell.window_state("main").visible);
    EXPECT_FALSE(shell.window_state("main").destroyed);
    EXPECT_TRUE(shell.log.logged("[App] Main window hidden (click tray icon to show)"));

    shell.host().request_close("onboarding");
    shell.run();
    EXPECT_TRUE(shell.window_state("main").visible);
    EXPECT_TRUE(shell.log.logged("[App] Onboarding window closed, showing main window"));
}

TEST(WindowEvents, TheFloatingCardsSurviveACloseRequest)
{
    ShellFixture shell;
    for (auto const* label : {"result", "toast", "login-prompt", "feature-tip"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(shell.window(label).show());
        shell.host().request_close(label);
        shell.run();
        EXPECT_FALSE(shell.window_state(label).destroyed);
        EXPECT_FALSE(shell.window_state(label).visible);
    }
    // A later result still reaches the window (Alt+F4 used to lose every popup of the run).
    show_result_content(shell.app(), "hello", std::nullopt, "en", false);
    shell.run();
    EXPECT_TRUE(shell.window_state("result").visible);
    EXPECT_EQ(shell.received("result", "result-show").size(), 1u);

    // A result page that listens decides itself: it hears the request and hides its window.
    bool heard = false;
    shell.page("result").listen(framework::close_requested_event, [&](OrderedJson const&) {
        heard = true;
        (void)shell.window("result").hide();
    });
    shell.host().request_close("result");
    shell.run();
    EXPECT_TRUE(heard);
    EXPECT_FALSE(shell.window_state("result").destroyed);
    EXPECT_FALSE(shell.window_state("result").visible);
}

TEST(WindowEvents, AClosedOnboardingStopsTheMicrophoneTestAndOnboardingMode)
{
    ShellFixture shell({.start = false});
    auto device = shell.audio.add_input_device({.name = "Built-in"});
    shell.audio.set_default_input(device);
    shell.start();
    // At start the recorder pre-warms, and the device watcher's first look re-warms it: both play a
    // stream of their own for a moment. Let them finish first.
    auto const warming = [&] {
        return !shell.log.logged("[App] Audio pre-warm successful") ||
               !shell.log.logged("[RecorderThread] Reinit complete") || device->running_streams() > 0;
    };
    for (int i = 0; i < 500 && warming(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(warming());
    ASSERT_EQ(shell.invoke("onboarding", "set_onboarding_mode", {{"enabled", true}})["ok"], true);
    ASSERT_EQ(shell.invoke("onboarding", "start_mic_test")["ok"], true);
    ASSERT_EQ(device->running_streams(), 1u);

    // The page never gets to run its teardown: the window is simply gone.
    ASSERT_TRUE(shell.window("onboarding").close());
    shell.run();
    EXPECT_FALSE(shell.host().has_window("onboarding"));
    EXPECT_FALSE(shell.state().onboarding_mode.load());
    for (int i = 0; i < 200 && device->running_streams() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the test's thread stops its stream
    EXPECT_EQ(device->running_streams(), 0u);
    EXPECT_TRUE(shell.window_state("main").visible);
    EXPECT_TRUE(shell.log.logged("[App] Onboarding window closed, showing main window"));
}

TEST(WindowEvents, TheOnboardingComesBackOnlyAfterItWasDestroyedAndIsSizedAgain)
{
    ShellFixture shell;
    shell.host().set_monitors({framework::Monitor{.size = {1280, 720}, .scale_factor = 1.0}});
    EXPECT_FALSE(shell.app().create_configured_window("onboarding"));
    shell.host().request_close("onboarding");
    shell.run();
    ASSERT_FALSE(shell.host().has_window("onboarding"));

    ASSERT_TRUE(shell.app().create_configured_window("onboarding"));
    shell.run();
    EXPECT_EQ(shell.window_state("onboarding").size, (framework::PhysicalSize{960, 576}));
    EXPECT_FALSE(shell.window_state("onboarding").visible);
}

TEST(Plugins, SettingsFileLivesPrivateInTheAppDataFolder)
{
    ShellFixture shell;
    auto* store = shell.app().plugin<framework::plugins::StorePlugin>();
    ASSERT_NE(store, nullptr);
    // Straight to the plugin, as the authority would once it admits the page.
    auto const call = [&](std::string command, framework::Json args) {
        std::optional<OrderedJson> answer;
        store->invoke(command, framework::Invoke{shell.app(), "main", "plugin:store|" + command, std::move(args),
                                                 framework::Responder{[&](OrderedJson envelope) { answer = envelope; }},
                                                 std::nullopt});
        return answer.value_or(OrderedJson{});
    };
    auto const rid = call("load", {{"path", "settings.json"}})["value"];
    ASSERT_EQ(call("set", {{"rid", rid}, {"key", "onboarding_completed"}, {"value", true}})["ok"], true);
    ASSERT_EQ(call("save", {{"rid", rid}})["ok"], true);

    auto const folder = *shell.desktop.known_folders().folder(os::KnownFolder::LocalAppData) / "com.tovi.client";
    ASSERT_TRUE(fs::exists(folder / "settings.json"));
#ifndef _WIN32  // Windows keeps a user's local application data private through its access list
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "settings.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST(SingleInstance, ForwardsOurDeepLinksInOrderAndFocusesMain)
{
    ShellFixture shell;
    (void)shell.window("main").hide();
    shell.run();
    single_instance_callback(shell.app(),
                             {"/usr/bin/tovi", "qorn-tovi://auth?ticket=1", "qorn-tovi:/auth", "QORN-TOVI://x",
                              "tovimark://笔记", "qorn-tovi:"},
                             "/");
    shell.run();
    EXPECT_EQ(shell.received("main", "deep-link://new-url"),
              (std::vector<OrderedJson>{OrderedJson::array({"qorn-tovi://auth?ticket=1"}),
                                        OrderedJson::array({"tovimark://笔记"})}));
    EXPECT_TRUE(shell.window_state("main").visible);
    EXPECT_TRUE(shell.log.never_logged("ticket=1"));
    EXPECT_TRUE(shell.log.logged("[App] Deep link received in single-instance callback (13 chars)"))
        << "lengths are characters, not bytes";
}

TEST(SingleInstance, VisibleOnboardingIsPreferredAndAutostartShowsNothingButKeepsItsLinks)
{
    ShellFixture shell;
    (void)shell.window("onboarding").show();
    (void)shell.window("main").hide();
    shell.run();
    single_instance_callback(shell.app(), {"/usr/bin/tovi", "--autostart", "qorn-tovi://auth"}, "/");
    shell.run();
    EXPECT_EQ(shell.received("main", "deep-link://new-url"),
              (std::vector<OrderedJson>{OrderedJson::array({"qorn-tovi://auth"})}));
    EXPECT_TRUE(shell.log.logged("[App] Second instance is autostart, not showing window"));
    EXPECT_FALSE(shell.window_state("main").visible);

    single_instance_callback(shell.app(), {"/usr/bin/tovi"}, "/");
    shell.run();
    EXPECT_TRUE(shell.log.logged("[App] Focusing onboarding window"));
    EXPECT_FALSE(shell.window_state("main").visible);
}

TEST(Shutdown, TrayQuitCleansUpThenTheExitEventCleansUpAgain)
{
    ShellFixture shell;
    shell.sessions.add({.process_id = 42, .instance_id = "player"});
    ASSERT_TRUE(audio::mute_other_apps(shell.sessions));
    ASSERT_EQ(shell.sessions.muted("player"), true);
    shell.host().click_menu("main-tray", "quit");
    shell.run();
    EXPECT_TRUE(shell.host().quit_requested());
    shell.finish();

    std::vector<std::string> shutdown;
    for (auto const& line : shell.log.lines())
        for (auto const* step : {"[Tray] Quit requested", "[App] Stopping keyboard hook", "[App] Cleanup completed",
                                 "[App] RunEvent::Exit"})
            if (line.find(step) != std::string::npos)
                shutdown.emplace_back(step);
    EXPECT_EQ(shutdown, (std::vector<std::string>{"[Tray] Quit requested", "[App] Stopping keyboard hook",
                                                  "[App] Cleanup completed", "[App] RunEvent::Exit",
                                                  "[App] Stopping keyboard hook", "[App] Cleanup completed"}));
    EXPECT_EQ(shell.sessions.muted("player"), false);  // nobody is left silenced
}

TEST(Shutdown, ExitDoesNotWaitForWhatHangs)
{
    using namespace std::chrono_literals;
    struct Case {
        std::string_view name;
        std::function<void(ShellFixture&, sim::InputDevice&)> before_start;
        std::function<bool(ShellFixture&, sim::InputDevice&)> hang_in_place;
        bool quit_from_tray = false;
    };
    auto const stuck_uia = [](ShellFixture& shell, sim::InputDevice&) {
        shell.desktop.ui_automation().hang_next(sim::UiaCall::CreateAutomation);  // the start-up's warm-up
    };
    auto const uia_hanging = [](ShellFixture& shell, sim::InputDevice&) {
        return shell.desktop.ui_automation().await_hanging(1);
    };
    auto const silent_server = [](ShellFixture&, sim::InputDevice& mic) { mic.stop_answering(); };
    auto const prewarm_stuck = [](ShellFixture&, sim::InputDevice& mic) { return mic.await_stuck_call(); };
    auto const recording_then_silence = [](ShellFixture& shell, sim::InputDevice& mic) {
        auto const warm = [&] { return shell.log.logged("[App] Audio pre-warm"); };
        for (int i = 0; i < 500 && !warm(); ++i)
            std::this_thread::sleep_for(10ms);
        auto recorder = shell.state().recorder.lock();
        if (!recorder)
            return false;
        (*recorder)->set_app_handle([](std::string_view, nlohmann::ordered_json) {});
        if (!(*recorder)->start_with_bitrate(32000))
            return false;
        mic.stop_answering();
        return true;
    };
    Case const cases[] = {
        {"a UI Automation call that never returns", stuck_uia, uia_hanging},
        {"the audio pre-warm on a server that stopped answering", silent_server, prewarm_stuck},
        {"tray quit during that pre-warm", silent_server, prewarm_stuck, true},
        {"a recording whose audio server stopped answering", {}, recording_then_silence},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture shell({.start = false});
        auto mic = shell.audio.add_input_device();
        if (c.before_start)
            c.before_start(shell, *mic);
        shell.start();
        ASSERT_TRUE(c.hang_in_place(shell, *mic));
        auto const release = [&] {
            shell.desktop.ui_automation().release_hangs();
            mic->answer_again();
        };
        // A watchdog ends the hang if the exit waits on it, so that the test fails instead of stalling.
        std::promise<void> exited;
        std::atomic<bool> waited{false};
        std::thread watchdog([&, done = exited.get_future()] {
            if (done.wait_for(5s) == std::future_status::ready)
                return;
            waited = true;
            release();
        });
        if (c.quit_from_tray) {
            shell.host().click_menu("main-tray", "quit");
            shell.run();
        }
        shell.finish();
        exited.set_value();
        watchdog.join();
        EXPECT_FALSE(waited) << "the exit waited for the hang";
        EXPECT_TRUE(shell.log.logged("[App] Exit did not wait for"));
        release();
        join_abandoned_threads();
    }
}

}  // namespace
}  // namespace tovi
