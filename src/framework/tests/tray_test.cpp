#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::TestApp;

RgbaImage icon() { return RgbaImage{std::vector<std::uint8_t>(32 * 32 * 4, 0xff), 32, 32}; }

Menu menu_with_mics(std::vector<std::string> const& mics, std::string const& checked)
{
    Submenu microphones{"Select Microphone", true, {}};
    for (auto const& mic : mics)
        microphones.items.push_back(CheckMenuItem{"mic:" + mic, mic, true, mic == checked});
    return {MenuItem{"settings", "Settings...", true}, microphones, MenuSeparator{},
            MenuItem{"version", "Version 0.1.20", false}, MenuItem{"quit", "Quit", true}};
}

TEST(Tray, MenuAndIconEventsReachTheHandlersOnTheMainThread)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.start();
    auto const app = test.handle();
    std::vector<std::string> chosen;
    std::vector<TrayIconEvent::Kind> clicks;
    TrayConfig config{.id = "main-tray",
                      .icon = icon(),
                      .tooltip = "Tovi - Voice Input",
                      .menu = menu_with_mics({"A", "B"}, "A"),
                      .show_menu_on_left_click = false,
                      .on_menu_event =
                          [&](std::string const& id) {
                              chosen.push_back(id);
                              if (id.starts_with("mic:"))
                                  (void)app.set_tray_menu("main-tray", menu_with_mics({"A", "B"}, id.substr(4)));
                          },
                      .on_icon_event = [&](TrayIconEvent const& event) { clicks.push_back(event.kind); }};
    ASSERT_TRUE(app.create_tray(std::move(config)));
    EXPECT_TRUE(app.has_tray("main-tray"));

    EXPECT_TRUE(test.host->click_menu("main-tray", "mic:B"));
    EXPECT_TRUE(test.host->click_menu("main-tray", "settings"));
    EXPECT_FALSE(test.host->click_menu("main-tray", "version"));  // disabled: cannot be chosen
    EXPECT_FALSE(test.host->click_menu("main-tray", "nothing"));
    EXPECT_TRUE(
        test.host->click_icon("main-tray", {TrayIconEvent::Kind::Click, MouseButton::Left, MouseButtonState::Up}));
    EXPECT_EQ(chosen, (std::vector<std::string>{"mic:B", "settings"}));
    EXPECT_EQ(clicks, std::vector<TrayIconEvent::Kind>{TrayIconEvent::Kind::Click});

    auto const& microphones = std::get<Submenu>(test.host->tray("main-tray")->config.menu[1]);
    EXPECT_FALSE(std::get<CheckMenuItem>(microphones.items[0]).checked);
    EXPECT_TRUE(std::get<CheckMenuItem>(microphones.items[1]).checked);

    ASSERT_TRUE(app.set_tray_tooltip("main-tray", "Tovi - Spracheingabe"));
    EXPECT_EQ(test.host->tray("main-tray")->config.tooltip, "Tovi - Spracheingabe");
}

TEST(Tray, RefusesBadIconsTakenIdsUnknownTraysAndCallsOffTheMainThread)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.start();
    auto const app = test.handle();
    EXPECT_FALSE(app.create_tray({.id = "main-tray", .icon = RgbaImage{{1, 2, 3}, 32, 32}}));
    ASSERT_TRUE(app.create_tray({.id = "main-tray", .icon = icon()}));
    EXPECT_FALSE(app.create_tray({.id = "main-tray", .icon = icon()}));
    EXPECT_FALSE(app.set_tray_menu("other", {}));

    std::expected<void, Error> from_worker;
    ASSERT_TRUE(test::finishes_within([&] { from_worker = app.set_tray_menu("main-tray", {}); }));
    ASSERT_FALSE(from_worker);
    EXPECT_EQ(from_worker.error().text(), "tray operations must run on the main thread");
}

}  // namespace
}  // namespace tovi::framework
