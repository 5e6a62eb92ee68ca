#include "log/testing/log_capture.h"
#include "os/sim/desktop.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/copy_selection.h"
#include "platform/windows/paste.h"
#include "platform/windows/testing/clock_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;
using test::run_on_clock;

struct CopyScene {
    CopyScene() { clipboard_operation_active() = false; }
    ~CopyScene() { restore_pending_clipboard_now(); }
    std::optional<std::string> copy(std::function<void()> const& on_first_wait = {})
    {
        return run_on_clock(
            desk.clock(), [&] { return copy_selection_via_clipboard(desk.services(), desk.clock()); }, on_first_wait);
    }
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
};

TEST(CopySelection, CopiesTheSelectionAndPutsTheClipboardBackAtOnce)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint target;
        sim::ClipboardContent before;
        std::optional<std::string> copied;
        sim::ClipboardContent after;
    };
    auto slow = sim::edit_box("pick me", 0, 4);
    slow.copy_delay = 150ms;  // misses the first read, caught by the second
    auto too_slow = sim::edit_box("pick me", 0, 4);
    too_slow.copy_delay = 400ms;
    Case const cases[] = {
        {"selection", sim::edit_box("pick me", 0, 4), sim::text_content("abc"), "pick", sim::text_content("abc")},
        {"nothing selected", sim::edit_box("pick me"), sim::text_content("abc"), std::nullopt,
         sim::text_content("abc")},
        {"slow copy", slow, sim::text_content("abc"), "pick", sim::text_content("abc")},
        {"copy slower than both reads", too_slow, sim::text_content("abc"), std::nullopt, sim::text_content("abc")},
        // An empty clipboard is not restored: it keeps what Ctrl+C put there.
        {"empty clipboard before", sim::edit_box("pick me", 0, 4), {}, "pick", sim::text_content("pick")},
        {"empty clipboard, nothing selected", sim::edit_box("pick me"), {}, std::nullopt, sim::text_content("")},
        {"target ignores Ctrl+C", sim::deaf_app(), sim::text_content("abc"), std::nullopt, sim::text_content("abc")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CopyScene scene;
        scene.desk.launch_focused(c.target);
        scene.desk.clipboard().set(c.before);
        EXPECT_EQ(scene.copy(), c.copied);
        EXPECT_EQ(scene.desk.clipboard().content(), c.after);
        EXPECT_TRUE(clipboard_operation_active()) << "a probe never clears the flag";
        EXPECT_TRUE(scene.log.never_logged("pick"));
    }
}

TEST(CopySelection, IsNeverSentToATerminalWhoseOwnSelectionIsReadInstead)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint target;
        std::optional<std::string> window_selection;  // what the desktop hands out for the window (X)
        std::optional<std::string> read;
    };
    Case const cases[] = {
        {"Windows console", sim::console_app(), std::nullopt, std::nullopt},
        {"xterm with a selection", sim::terminal_app("XTerm", sim::PasteChord::None), "ls -l", "ls -l"},
        {"xterm, nothing selected", sim::terminal_app("XTerm", sim::PasteChord::None), std::nullopt, std::nullopt},
        {"xterm, empty selection", sim::terminal_app("XTerm", sim::PasteChord::None), "", std::nullopt},
        {"gnome-terminal", sim::terminal_app("Gnome-terminal", sim::PasteChord::CtrlShiftV), "make", "make"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CopyScene scene;
        auto target = c.target;
        target.text = "running build";
        target.selection_end = 7;
        auto& app = scene.desk.launch_focused(target);
        scene.desk.clipboard().set(sim::text_content("abc"));
        scene.desk.clipboard().set_window_selection(app.window(), c.window_selection);
        EXPECT_EQ(copy_selection_via_clipboard(scene.desk.services(), scene.desk.clock()), c.read);
        EXPECT_EQ(app.interrupts(), 0);
        EXPECT_TRUE(scene.desk.input().injections().empty());
        EXPECT_EQ(scene.desk.clipboard().history().size(), 1u) << "the clipboard is not touched";
    }
}

TEST(CopySelection, ReadsNoOtherWindowsSelection)
{
    CopyScene scene;
    auto& editor = scene.desk.launch(sim::edit_box("pick me", 0, 4));
    scene.desk.launch_focused(sim::terminal_app("XTerm", sim::PasteChord::None));
    scene.desk.clipboard().set_window_selection(editor.window(), "pick");
    EXPECT_EQ(copy_selection_via_clipboard(scene.desk.services(), scene.desk.clock()), std::nullopt);
}

TEST(CopySelection, FallsBackOnceWhenCtrlCFallsShort)
{
    struct Case {
        std::string_view name;
        std::function<void(sim::Desktop&)> fault;
    };
    Case const cases[] = {
        {"SendInput refused: WM_COPY", [](sim::Desktop& d) { d.input().fail_next(87); }},
        {"partly inserted: completed", [](sim::Desktop& d) { d.input().insert_only_next(2); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CopyScene scene;
        scene.desk.launch_focused(sim::edit_box("pick me", 0, 4));
        EXPECT_EQ(scene.copy([&] { c.fault(scene.desk); }), "pick");
        EXPECT_FALSE(scene.desk.input().async_key_state(os::vk::control) < 0) << "Ctrl left held down";
    }
}

TEST(CopySelection, ReleasesTheModifiersWithTheLegacyCallWhenSendInputFails)
{
    CopyScene scene;
    scene.desk.launch_focused(sim::edit_box("pick me", 0, 4));
    scene.desk.input().fail_next(5);
    EXPECT_EQ(scene.copy(), "pick");
    auto const injections = scene.desk.input().injections();
    auto const right_alt = std::ranges::find_if(injections, [](auto const& injection) {
        return injection.call == sim::Input::Injection::Call::KeybdEvent &&
               injection.events[0].vk == os::vk::right_menu;
    });
    ASSERT_NE(right_alt, injections.end());
    EXPECT_EQ(right_alt->events[0].flags, os::keyeventf::key_up | os::keyeventf::extended_key);
    EXPECT_TRUE(scene.log.logged("[Selection] keybd_event modifier release sent"));
}

// The probe runs while the trigger is held. Whatever the trigger, each of its keys goes up before
// Ctrl+C: on X11 the trigger's grab would otherwise take the Ctrl+C itself.
TEST(CopySelection, ReleasesEveryHeldTriggerKeyBeforeCtrlC)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint32_t> held;
    };
    Case const cases[] = {
        {"Right Alt", {os::vk::right_menu}},
        {"Right Ctrl", {os::vk::right_control}},
        {"Ctrl+Shift+A", {os::vk::left_control, os::vk::left_shift, os::vk::key_a}},
        {"Right Win", {os::vk::right_win}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CopyScene scene;
        for (auto const vk : c.held)
            scene.desk.input().key_down(vk);  // before the editor has the focus: nothing is typed
        scene.desk.launch_focused(sim::edit_box("pick me", 0, 4));
        EXPECT_EQ(scene.copy(), "pick");
        auto const injections = scene.desk.input().injections();
        ASSERT_FALSE(injections.empty());
        auto const& release = injections.front().events;
        for (auto const vk : c.held) {
            EXPECT_NE(std::ranges::find_if(
                          release, [vk](auto const& e) { return e.vk == vk && (e.flags & os::keyeventf::key_up); }),
                      release.end())
                << "no key-up of " << vk << " before Ctrl+C";
            EXPECT_FALSE(scene.desk.input().async_key_state(vk) < 0) << vk << " still held";
        }
        EXPECT_EQ(std::ranges::count_if(release, [](auto const& e) { return e.vk == os::vk::key_c; }), 0);
    }
}

TEST(CopySelection, ProbeAfterAPasteHandsTheUsersOriginalBack)
{
    CopyScene scene;
    auto& desk = scene.desk;
    desk.launch_focused(sim::edit_box("pick me", 0, 4));
    desk.clipboard().set(sim::text_content("original"));
    ASSERT_TRUE(run_on_clock(desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), "dictated"); }));
    desk.focus(desk.launch(sim::edit_box("select this", 0, 6)));
    EXPECT_EQ(scene.copy(), "select");
    desk.clock().advance(clipboard_restore_delay);
    wait_for_clipboard_restores();
    EXPECT_EQ(desk.clipboard().text(), "original");
    EXPECT_TRUE(scene.log.logged("[Paste] Clipboard restore cancelled (new operation started)"));
}

}  // namespace
}  // namespace tovi::platform
