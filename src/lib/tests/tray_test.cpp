#include "lib/device_watcher.h"
#include "lib/testing/shell_fixture.h"
#include "lib/tray.h"
#include "lib/tray_translations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace tovi {
namespace {

using framework::CheckMenuItem;
using framework::MenuItem;
using framework::OrderedJson;
using framework::Submenu;
using framework::TrayIconEvent;
using test::ShellFixture;

Submenu const& microphones(framework::Menu const& menu) { return std::get<Submenu>(menu.at(4)); }

std::vector<std::string> checked(framework::Menu const& menu)
{
    std::vector<std::string> names;
    for (auto const& entry : microphones(menu).items)
        if (auto const* item = std::get_if<CheckMenuItem>(&entry); item && item->checked)
            names.push_back(item->text);
    return names;
}

framework::Menu const& tray_menu(ShellFixture& shell) { return shell.host().tray("main-tray")->config.menu; }

TEST(Tray, MenuInEnglishWithTheVersionDisabled)
{
    ShellFixture shell;
    auto const& menu = tray_menu(shell);
    ASSERT_EQ(menu.size(), 10u);
    EXPECT_EQ(std::get<MenuItem>(menu[0]).text, "Open Palvex Tovi Home");
    EXPECT_EQ(std::get<MenuItem>(menu[6]).text, "Version 0.1.20");
    EXPECT_FALSE(std::get<MenuItem>(menu[6]).enabled);
    EXPECT_EQ(std::get<MenuItem>(menu[9]).text, "Quit Palvex Tovi");
    EXPECT_EQ(shell.host().tray("main-tray")->config.tooltip, "Palvex Tovi - Voice Input");
    EXPECT_FALSE(shell.host().tray("main-tray")->config.show_menu_on_left_click);
}

TEST(Tray, MicrophoneSubmenuChecksTheChoiceOrTheDefault)
{
    ShellFixture shell;
    auto builtin = shell.audio.add_input_device({.name = "Built-in"});
    shell.audio.add_input_device({.name = "USB Mic"});
    shell.audio.set_default_input(builtin);
    refresh_tray_menu(shell.app());
    EXPECT_EQ(microphones(tray_menu(shell)).items.size(), 2u);
    EXPECT_EQ(checked(tray_menu(shell)), std::vector<std::string>{"Built-in"});

    ASSERT_TRUE(shell.host().click_menu("main-tray", "mic:USB Mic"));
    shell.run();
    EXPECT_EQ(checked(tray_menu(shell)), std::vector<std::string>{"USB Mic"});
    EXPECT_EQ(shell.received("main", "mic-selected"), std::vector<OrderedJson>{"USB Mic"});
    EXPECT_TRUE(shell.log.logged("[Tray] Microphone selected: USB Mic"));
}

TEST(Tray, EntriesAnnounceAndBringMainForward)
{
    struct Case {
        std::string id, log, event;
        bool to_all;
    };
    Case const cases[] = {
        {"settings", "[Tray] Settings requested", "open-settings", true},
        {"feedback", "[Tray] Feedback requested", "open-feedback", true},
        {"homepage", "[Tray] Homepage requested", "open-homepage", true},
        {"check_update", "[Tray] Check for updates requested", "check-for-updates", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        ShellFixture shell;
        (void)shell.window("main").hide();
        shell.run();
        ASSERT_TRUE(shell.host().click_menu("main-tray", c.id));
        shell.run();
        EXPECT_TRUE(shell.log.logged(c.log));
        EXPECT_EQ(shell.received("main", c.event).size(), 1u);
        EXPECT_EQ(shell.received("toast", c.event).size(), c.to_all ? 1u : 0u);
        EXPECT_TRUE(shell.window_state("main").visible);
    }
}

TEST(Tray, LeftClickReleaseShowsMain)
{
    ShellFixture shell;
    (void)shell.window("main").hide();
    shell.run();
    shell.host().click_icon(
        "main-tray", {TrayIconEvent::Kind::Click, framework::MouseButton::Left, framework::MouseButtonState::Down});
    shell.host().click_icon(
        "main-tray", {TrayIconEvent::Kind::Click, framework::MouseButton::Right, framework::MouseButtonState::Up});
    shell.run();
    EXPECT_FALSE(shell.window_state("main").visible);
    shell.host().click_icon(
        "main-tray", {TrayIconEvent::Kind::Click, framework::MouseButton::Left, framework::MouseButtonState::Up});
    shell.run();
    EXPECT_TRUE(shell.window_state("main").visible);
}

TEST(Tray, LanguageChangeRebuildsTextsAndTooltip)
{
    ShellFixture shell;
    set_app_language(shell.app(), "de");
    shell.run();
    auto const& menu = tray_menu(shell);
    EXPECT_EQ(std::get<MenuItem>(menu[3]).text, "Einstellungen...");
    EXPECT_EQ(std::get<MenuItem>(menu[7]).text, "Nach Updates suchen");
    EXPECT_EQ(shell.host().tray("main-tray")->config.tooltip, "Palvex Tovi - Spracheingabe");
    EXPECT_TRUE(shell.log.logged("[i18n] Tray menu updated for language: de"));
    set_current_locale("en");
}

TEST(DeviceWatcher, ActsOnlyOnChangesAndReopensTheRecorderWhenNeeded)
{
    // Not started: no tray and no watcher thread of its own racing this one.
    ShellFixture shell(test::ShellOptions{.start = false});
    DeviceWatcher watcher(shell.app());
    auto count = [&](std::string_view line) { return shell.log.lines_containing(line).size(); };

    watcher.pass();  // the first look always counts as a change; no device yet
    EXPECT_EQ(count("[Tray] Audio devices changed"), 1u);
    EXPECT_EQ(count("triggering recorder reinit"), 0u);
    watcher.pass();
    EXPECT_EQ(count("[Tray] Audio devices changed"), 1u);

    auto first = shell.audio.add_input_device({.name = "Built-in"});
    shell.audio.set_default_input(first);
    watcher.pass();
    EXPECT_EQ(count("[Tray] New audio input device detected, triggering recorder reinit"), 1u);

    auto second = shell.audio.add_input_device({.name = "USB Mic"});
    shell.audio.set_default_input(second);
    watcher.pass();
    EXPECT_EQ(count("[Tray] New audio input device detected"), 2u);

    // The device in use goes away: the default falls back to the other one, and the recorder follows.
    shell.audio.remove_input_device(second);
    shell.audio.set_default_input(first);
    watcher.pass();
    EXPECT_EQ(count("[Tray] Audio devices changed"), 4u);
    EXPECT_EQ(count("[Tray] Default audio input device changed, triggering recorder reinit"), 1u);
}

// With an engine that reports changes, a change is looked at when reported: the clock stands still,
// so no poll can be what found it. Once the watcher has ended, nothing reports to it any more.
TEST(DeviceWatcher, LooksWhenTheEngineReportsAChange)
{
    ManualClock clock;
    std::optional<ShellFixture> fixture(std::in_place, test::ShellOptions{.start = false, .clock = &clock});
    auto& shell = *fixture;
    shell.audio.report_device_changes(true);
    auto logged_soon = [&](std::string_view line) {
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!shell.log.logged(line) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return shell.log.logged(line);
    };
    StopSignal stop;
    std::jthread watching([&] { tray_device_watcher(shell.app(), stop); });
    ASSERT_TRUE(logged_soon("[Tray] Audio devices changed"));

    shell.audio.add_input_device({.name = "USB Mic"});
    EXPECT_TRUE(logged_soon("[Tray] New audio input device detected, triggering recorder reinit"));
    stop.request_stop();
    watching.join();

    shell.audio.add_input_device({.name = "Headset"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shell.log.lines_containing("[Tray] New audio input device detected").size(), 1u);
    // The recorder's re-open waits on this clock; it has to move for the recorder to end.
    test::with_clock_moving(clock, [&] { fixture.reset(); });
}

}  // namespace
}  // namespace tovi
