#include "os/sim/desktop.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovi::sim {
namespace {

using namespace std::chrono_literals;

void inject(Desktop& desk, std::initializer_list<os::KeyInput> events)
{
    desk.input().send_input(std::span<os::KeyInput const>(events.begin(), events.size()));
}

void ctrl_tap(Desktop& desk, std::uint16_t key)
{
    inject(desk, {{.vk = os::vk::control},
                  {.vk = key},
                  {.vk = key, .flags = os::keyeventf::key_up},
                  {.vk = os::vk::control, .flags = os::keyeventf::key_up}});
}

TEST(SimApp, PasteInsertsTheClipboardAsItIsWhenThePasteArrives)
{
    struct Case {
        std::string_view name;
        AppBlueprint blueprint;
        std::function<void(Desktop&, App&)> paste;
        std::string text_after;
    };
    auto const ctrl_v = [](Desktop& desk, App&) { ctrl_tap(desk, os::vk::key_v); };
    auto const wm_paste = [](Desktop& desk, App& app) {
        EXPECT_TRUE(desk.windows().post_message(app.window(), os::wm::paste, 0, 0));
    };
    auto console = console_app();
    console.text = "> ";
    console.selection_start = console.selection_end = 2;
    auto deaf = deaf_app();
    deaf.text = "old";
    Case const cases[] = {
        {"Ctrl+V replaces the selection", edit_box("say old words", 4, 7), ctrl_v, "say new words"},
        {"WM_PASTE replaces the selection", edit_box("say old words", 4, 7), wm_paste, "say new words"},
        {"console pastes too", console, ctrl_v, "> new"},
        {"deaf application ignores it", deaf, ctrl_v, "old"},
        {"xterm takes no Ctrl+V", terminal_app("XTerm", PasteChord::None), ctrl_v, ""},
        {"X terminal: Ctrl+V is not paste", terminal_app("kitty", PasteChord::CtrlShiftV), ctrl_v, ""},
        {"X terminal: Ctrl+Shift+V is", terminal_app("kitty", PasteChord::CtrlShiftV),
         [](Desktop& desk, App&) {
             inject(desk, {{.vk = os::vk::control},
                           {.vk = os::vk::shift},
                           {.vk = os::vk::key_v},
                           {.vk = os::vk::key_v, .flags = os::keyeventf::key_up},
                           {.vk = os::vk::shift, .flags = os::keyeventf::key_up},
                           {.vk = os::vk::control, .flags = os::keyeventf::key_up}});
         },
         "new"},
        {"PuTTY: Shift+Insert", terminal_app("PuTTY", PasteChord::ShiftInsert),
         [](Desktop& desk, App&) {
             inject(desk, {{.vk = os::vk::shift},
                           {.vk = os::vk::insert},
                           {.vk = os::vk::insert, .flags = os::keyeventf::key_up},
                           {.vk = os::vk::shift, .flags = os::keyeventf::key_up}});
         },
         "new"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(c.blueprint);
        desk.clipboard().set({.text = "stale"});
        desk.clipboard().set({.text = "new"});  // what the clipboard holds when the paste arrives
        c.paste(desk, app);
        EXPECT_EQ(app.text(), c.text_after);
    }
}

TEST(SimApp, CopyLandsAfterTheApplicationsCopyDelay)
{
    struct Case {
        std::string_view name;
        std::function<void(Desktop&, App&)> copy;
    };
    Case const cases[] = {
        {"Ctrl+C", [](Desktop& desk, App&) { ctrl_tap(desk, os::vk::key_c); }},
        {"WM_COPY", [](Desktop& desk, App& app) { desk.windows().post_message(app.window(), os::wm::copy, 0, 0); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto blueprint = edit_box("pick this word", 5, 9);
        blueprint.copy_delay = 50ms;
        auto& app = desk.launch_focused(blueprint);
        desk.clipboard().set({.text = "before"});
        c.copy(desk, app);
        EXPECT_EQ(desk.clipboard().text(), "before");
        desk.clock().advance(49ms);
        EXPECT_EQ(desk.clipboard().text(), "before");
        desk.clock().advance(1ms);
        EXPECT_EQ(desk.clipboard().text(), "this");
        EXPECT_EQ(desk.clipboard().history().back().writer, app.name());
    }
}

TEST(SimApp, CopyWithoutSelectionLeavesTheClipboardAndConsolesInterrupt)
{
    struct Case {
        std::string_view name;
        AppBlueprint blueprint;
        int interrupts;
    };
    auto console = console_app();
    console.text = "run";
    console.selection_end = 3;
    Case const cases[] = {{"edit box, nothing selected", edit_box("text", 2, 2), 0}, {"console", console, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(c.blueprint);
        desk.clipboard().set({.text = "kept"});
        ctrl_tap(desk, os::vk::key_c);
        EXPECT_EQ(desk.clipboard().text(), "kept");
        EXPECT_EQ(app.interrupts(), c.interrupts);
    }
}

TEST(SimApp, TypedCharactersReplaceTheSelection)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box("a-b", 1, 2));
    for (char16_t unit : std::u16string_view(u"中文")) {
        inject(desk,
               {{.scan = static_cast<std::uint16_t>(unit), .flags = os::keyeventf::unicode},
                {.scan = static_cast<std::uint16_t>(unit), .flags = os::keyeventf::unicode | os::keyeventf::key_up}});
    }
    EXPECT_EQ(app.text(), "a中文b");
    EXPECT_EQ(app.received().front().message, os::wm::character);
}

TEST(SimApp, AnAltTapOpensTheMenuUnlessAnotherKeyCameBetween)
{
    struct Case {
        std::string_view name;
        std::function<void(Desktop&)> keys;
        int menus;
    };
    Case const cases[] = {
        {"Alt tap", [](Desktop& desk) { desk.input().tap(os::vk::left_menu); }, 1},
        {"Alt with a Ctrl tap between",
         [](Desktop& desk) {
             desk.input().key_down(os::vk::left_menu);
             desk.input().tap(os::vk::control);
             desk.input().key_up(os::vk::left_menu);
         },
         0},
        {"Alt+Tab",
         [](Desktop& desk) {
             desk.input().key_down(os::vk::left_menu);
             desk.input().tap(os::vk::tab);
             desk.input().key_up(os::vk::left_menu);
         },
         0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(edit_box());
        c.keys(desk);
        EXPECT_EQ(app.menu_activations(), c.menus);
    }
}

TEST(SimApp, ATargetWithHigherRightsRefusesPostedMessages)
{
    Desktop desk;
    auto blueprint = edit_box();
    blueprint.elevated = true;
    auto& app = desk.launch_focused(blueprint);
    desk.clipboard().set({.text = "x"});
    EXPECT_FALSE(desk.windows().post_message(app.window(), os::wm::paste, 0, 0));
    EXPECT_EQ(app.text(), "");
    EXPECT_FALSE(desk.windows().post_message(os::WindowHandle{0xDEAD}, os::wm::paste, 0, 0));
}

}  // namespace
}  // namespace tovi::sim
