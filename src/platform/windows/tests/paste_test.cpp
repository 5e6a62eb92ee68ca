#include "log/testing/log_capture.h"
#include "os/injection_marker.h"
#include "os/sim/desktop.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/paste.h"
#include "platform/windows/testing/clock_driver.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;
using test::run_on_clock;

os::ClipboardImage const picture{.width = 2, .height = 1, .rgba = {1, 2, 3, 4, 5, 6, 7, 8}};

// One desktop with the debug log captured; no restore thread outlives it.
struct PasteScene {
    PasteScene() { clipboard_operation_active() = false; }
    ~PasteScene() { restore_pending_clipboard_now(); }

    std::expected<void, Error> paste(std::string_view text, std::function<void()> const& on_first_wait = {})
    {
        return run_on_clock(
            desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), text); }, on_first_wait);
    }
    // Lets the restore delay pass and waits for the restore thread to finish.
    void let_restore_run()
    {
        desk.clock().advance(clipboard_restore_delay);
        wait_for_clipboard_restores();
    }

    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
};

TEST(Paste, DeliversTheTextAndRestoresTheUsersClipboard)
{
    struct Case {
        std::string_view name;
        sim::ClipboardContent before;
        std::string_view description;
        sim::ClipboardContent after;  // once the restore delay has passed
        bool restore_scheduled;
    };
    sim::ClipboardContent const files{.other = {{.id = 15, .name = "CF_HDROP", .data = {'C', ':', '\\', 0}}}};
    Case const cases[] = {
        {"text", sim::text_content("abc"), "text (3B)", sim::text_content("abc"), true},
        {"image", {.image = picture}, "image", {.image = picture}, true},
        {"empty clipboard", {}, "empty", sim::text_content("hello"), false},
        {"empty text", sim::text_content(""), "empty", sim::text_content("hello"), false},
        {"only files", files, "1 other format", files, true},
        {"text and files",
         {.text = "abc", .other = files.other},
         "text (3B), 1 other format",
         {.text = "abc", .other = files.other},
         true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& log = scene.log;
        auto& app = desk.launch_focused(sim::edit_box());
        desk.clipboard().set(c.before);

        auto const result =
            run_on_clock(desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), "hello"); });
        ASSERT_TRUE(result) << result.error().text();
        EXPECT_EQ(app.pasted(), std::vector<std::string>{"hello"}) << "the clipboard held the text when Ctrl+V arrived";
        EXPECT_EQ(desk.clipboard().text(), "hello") << "nothing is restored before the delay";
        desk.clock().advance(clipboard_restore_delay);
        wait_for_clipboard_restores();

        EXPECT_EQ(app.text(), "hello");
        EXPECT_EQ(desk.clipboard().content(), c.after);
        EXPECT_TRUE(log.logged(fmt::format("[Paste] Step 3: Clipboard original content: {}", c.description)));
        EXPECT_EQ(log.logged(fmt::format("[Paste] Step 7: Scheduling clipboard restore in 800ms ({})", c.description)),
                  c.restore_scheduled);
        EXPECT_EQ(log.logged(fmt::format("[Paste] Clipboard restored ({})", c.description)), c.restore_scheduled);
        EXPECT_EQ(clipboard_operation_active().load(), !c.restore_scheduled);
        EXPECT_TRUE(log.never_logged("hello"));
    }
}

TEST(Paste, RestoresOnlyAfterTheDelay)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& app = desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("abc"));
    ASSERT_TRUE(scene.paste("hello"));
    auto const keys_sent = desk.clock().steady_now();
    scene.let_restore_run();
    auto const history = desk.clipboard().history();
    ASSERT_EQ(history.back().content, sim::text_content("abc"));
    EXPECT_GE(history.back().time - keys_sent, 790ms) << "the target must have had time to read the clipboard";
    EXPECT_EQ(app.pasted().size(), 1u);
}

TEST(Paste, EveryInjectedKeyCarriesTheMarker)
{
    PasteScene scene;
    auto& desk = scene.desk;
    desk.launch_focused(sim::edit_box());
    ASSERT_TRUE(scene.paste("hello"));
    auto const injections = desk.input().injections();
    ASSERT_EQ(injections.size(), 2u) << "modifier release, then Ctrl+V";
    EXPECT_EQ(injections[1].events.size(), 4u);
    for (auto const& injection : injections)
        for (auto const& key : injection.events)
            EXPECT_EQ(key.extra_info, os::INJECTION_MARKER);
}

TEST(Paste, ClipboardWriteFailureIsAnErrorAndSendsNoKeys)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& app = desk.launch_focused(sim::edit_box("x"));
    desk.clipboard().set(sim::text_content("abc"));
    desk.clipboard().fail_next(sim::Clipboard::Op::WriteText, Error("clipboard busy"));

    auto const result = scene.paste("hello");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Failed to write to clipboard: clipboard busy");
    scene.let_restore_run();
    EXPECT_EQ(app.text(), "x");
    EXPECT_EQ(desk.input().injections().size(), 1u) << "only the modifier release";
    EXPECT_EQ(desk.clipboard().text(), "abc");
    EXPECT_TRUE(clipboard_operation_active());
}

TEST(Paste, VerifiesTheClipboardBeforeSendingKeys)
{
    struct Case {
        std::string_view name;
        std::function<void(sim::Clipboard&)> fault;
        int failed_attempts;
    };
    Case const cases[] = {
        {"read back as written", [](sim::Clipboard&) {}, 0},
        {"line ends converted, 2 bytes shorter", [](sim::Clipboard& c) { c.shorten_text_reads(2); }, 0},
        {"3 bytes shorter", [](sim::Clipboard& c) { c.shorten_text_reads(3); }, 5},
        // The snapshot reads every format at once, so text-read faults meet only the verification.
        {"three failed reads", [](sim::Clipboard& c) { c.fail_next(sim::Clipboard::Op::ReadText, Error("busy"), 3); },
         3},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& log = scene.log;
        auto& app = desk.launch_focused(sim::edit_box());
        // An empty clipboard: the snapshot reads nothing, so the faults meet the verification.
        c.fault(desk.clipboard());
        auto const result =
            run_on_clock(desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), "hello"); });
        ASSERT_TRUE(result);
        EXPECT_EQ(log.lines_containing("[Paste] Clipboard verify attempt").size(),
                  static_cast<std::size_t>(c.failed_attempts));
        EXPECT_EQ(log.logged("[Paste] WARNING: Clipboard content not verified after 5 attempts, proceeding anyway"),
                  c.failed_attempts == 5);
        EXPECT_EQ(app.pasted().size(), 1u) << "the keys are sent either way";
    }
}

TEST(Paste, FallsBackOnceWhenCtrlVFallsShort)
{
    struct Case {
        std::string_view name;
        std::function<void(sim::Desktop&)> fault;  // armed after the modifier release
        std::string_view log_line;
    };
    Case const cases[] = {
        {"SendInput refused", [](sim::Desktop& d) { d.input().fail_next(87); },
         "[Paste] Step 6c: WM_PASTE posted to HWND="},
        {"only Ctrl inserted", [](sim::Desktop& d) { d.input().insert_only_next(1); },
         "[Paste] Step 6c: WM_PASTE posted to HWND="},
        {"Ctrl and V down inserted", [](sim::Desktop& d) { d.input().insert_only_next(2); },
         "[Paste] Step 6b: the key went down; completed the missing 2 key-up(s) with keybd_event"},
        {"all but Ctrl up inserted", [](sim::Desktop& d) { d.input().insert_only_next(3); },
         "[Paste] Step 6b: the key went down; completed the missing 1 key-up(s) with keybd_event"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& log = scene.log;
        auto& app = desk.launch_focused(sim::edit_box());
        desk.clipboard().set(sim::text_content("abc"));
        auto const result = run_on_clock(
            desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), "hello"); }, [&] { c.fault(desk); });
        ASSERT_TRUE(result) << result.error().text();
        desk.clock().advance(clipboard_restore_delay);
        wait_for_clipboard_restores();
        EXPECT_EQ(app.text(), "hello") << "inserted exactly once";
        EXPECT_TRUE(log.logged(c.log_line));
        EXPECT_FALSE(desk.input().async_key_state(os::vk::control) < 0) << "Ctrl left held down";
        EXPECT_FALSE(desk.input().async_key_state(os::vk::key_v) < 0) << "V left held down";
        EXPECT_EQ(desk.clipboard().text(), "abc");
    }
}

TEST(Paste, ATerminalsChordFallsBackOnceToo)
{
    struct Case {
        std::size_t inserted;  // of Ctrl, Shift, V down, V up, Shift up, Ctrl up
        std::string_view log_line;
    };
    Case const cases[] = {
        {1, "[Paste] Step 6c: WM_PASTE posted to HWND="},
        {2, "[Paste] Step 6c: WM_PASTE posted to HWND="},
        {3, "[Paste] Step 6b: the key went down; completed the missing 3 key-up(s) with keybd_event"},
        {5, "[Paste] Step 6b: the key went down; completed the missing 1 key-up(s) with keybd_event"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.inserted);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& app = desk.launch_focused(sim::terminal_app("kitty", sim::PasteChord::CtrlShiftV));
        auto const result = scene.paste("hello", [&] { desk.input().insert_only_next(c.inserted); });
        ASSERT_TRUE(result) << result.error().text();
        EXPECT_EQ(app.pasted(), std::vector<std::string>{"hello"});
        EXPECT_TRUE(scene.log.logged(c.log_line));
        for (auto const vk : {os::vk::control, os::vk::shift, os::vk::key_v})
            EXPECT_FALSE(desk.input().async_key_state(vk) < 0) << "key 0x" << std::hex << vk << " left held down";
    }
}

TEST(Paste, ModifiersTheUserHoldsAreReleasedBeforeCtrlV)
{
    struct Case {
        std::string_view name;
        std::uint32_t held;
    };
    Case const cases[] = {
        {"Left Alt (mid Alt+Tab)", os::vk::left_menu},
        {"Right Alt", os::vk::right_menu},
        {"Left Shift", os::vk::left_shift},
        {"Right Shift", os::vk::right_shift},
        {"Left Ctrl", os::vk::left_control},
        {"Right Ctrl", os::vk::right_control},
        {"Left Windows key", os::vk::left_win},
        {"Right Windows key", os::vk::right_win},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& app = desk.launch_focused(sim::edit_box());
        desk.input().key_down(c.held);
        auto const result = scene.paste("hello");
        ASSERT_TRUE(result) << result.error().text();
        EXPECT_EQ(app.pasted(), std::vector<std::string>{"hello"}) << "Ctrl+V arrived alone";
        EXPECT_FALSE(desk.input().async_key_state(c.held) < 0);
    }
}

TEST(Paste, ModifierPressedAgainBeforeCtrlVIsAnErrorThatGivesTheClipboardBack)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& log = scene.log;
    auto& app = desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("abc"));
    // Alt goes down again while the paste waits for the release to settle.
    auto const result = scene.paste("hello", [&] { desk.input().key_down(os::vk::left_menu); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Failed to paste: a modifier key is held down, Ctrl+V was not sent");
    EXPECT_EQ(app.text(), "");
    EXPECT_EQ(desk.input().injections().size(), 1u) << "only the modifier release";
    EXPECT_EQ(desk.clipboard().text(), "abc") << "the caller shows the words; the clipboard is the user's again";
    EXPECT_FALSE(log.logged("[Paste] Completed"));
}

TEST(Paste, UndeliverableCtrlVIsAnErrorAndGivesTheClipboardBack)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint target;
        bool focus_nothing;
    };
    auto elevated = sim::edit_box();
    elevated.elevated = true;
    Case const cases[] = {
        {"elevated window", elevated, false},
        {"nothing in the foreground, SendInput refused", sim::edit_box(), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& log = scene.log;
        auto& app = desk.launch_focused(c.target);
        if (c.focus_nothing)
            desk.focus_nothing();
        desk.clipboard().set(sim::text_content("abc"));
        auto const result = run_on_clock(
            desk.clock(), [&] { return paste_text(desk.services(), desk.clock(), "hello"); },
            [&] { desk.input().fail_next(5); });
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().text().starts_with("Failed to paste: Ctrl+V could not be sent"))
            << result.error().text();
        desk.clock().advance(clipboard_restore_delay);
        wait_for_clipboard_restores();
        EXPECT_EQ(app.text(), "");
        EXPECT_EQ(desk.clipboard().text(), "abc") << "the caller shows the words; the clipboard is the user's again";
        EXPECT_FALSE(log.logged("[Paste] Completed"));
        EXPECT_TRUE(log.logged("[Paste] FAILED: the text was not pasted; clipboard restored (text (3B))"));
    }
}

TEST(Paste, IsReportedOnlyWhenTheTargetReadTheText)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint target;
        std::string error;  // empty: pasted
        std::vector<std::string> pasted;
        std::size_t injections;  // the modifier release, then the paste keys if any went out
        bool viewer = false;
    };
    auto ctrl_v_does_something_else = sim::edit_box();
    ctrl_v_does_something_else.paste_chord = sim::PasteChord::None;  // an editor's next page
    std::string const not_read = "Failed to paste: the application did not read the clipboard within 1000 ms";
    Case const cases[] = {
        {"edit box", sim::edit_box(), "", {"hello"}, 2},
        {"Ctrl+V is not paste there", ctrl_v_does_something_else, not_read, {}, 2},
        {"takes no paste at all", sim::deaf_app(), not_read, {}, 2},
        {"Windows console: Ctrl+V", sim::console_app(), "", {"hello"}, 2},
        {"X terminal: Ctrl+Shift+V",
         sim::terminal_app("Gnome-terminal", sim::PasteChord::CtrlShiftV),
         "",
         {"hello"},
         2},
        {"PuTTY: Shift+Insert", sim::terminal_app("PuTTY", sim::PasteChord::ShiftInsert), "", {"hello"}, 2},
        {"xterm: no key pastes the clipboard",
         sim::terminal_app("XTerm", sim::PasteChord::None),
         "Failed to paste: the terminal takes no paste from the keyboard",
         {},
         1},
        // A viewer rendered the text before the keys: a read can no longer be seen, so as before.
        {"viewer read first, target takes no paste", sim::deaf_app(), "", {}, 2, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PasteScene scene;
        auto& desk = scene.desk;
        auto& app = desk.launch_focused(c.target);
        desk.clipboard().set(sim::text_content("abc"));
        if (c.viewer)
            desk.clipboard().add_viewer();
        auto const result = scene.paste("hello");
        EXPECT_EQ(result ? "" : result.error().text(), c.error);
        EXPECT_EQ(app.pasted(), c.pasted);
        EXPECT_EQ(app.interrupts(), 0);
        EXPECT_EQ(desk.input().injections().size(), c.injections);
        EXPECT_EQ(scene.log.logged("[Paste] Completed"), c.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(desk.clipboard().text(), "abc")
                << "the caller shows the words; the clipboard is the user's at once";
        }
        scene.let_restore_run();
        EXPECT_EQ(desk.clipboard().text(), "abc");
    }
}

TEST(Paste, SecondPasteWithinTheDelayKeepsTheUsersOriginal)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& log = scene.log;
    auto& app = desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("original"));
    ASSERT_TRUE(scene.paste("first"));
    ASSERT_TRUE(scene.paste("second"));
    scene.let_restore_run();
    EXPECT_EQ(app.pasted(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(desk.clipboard().text(), "original");
    EXPECT_TRUE(log.logged("[Paste] Clipboard restore cancelled (new operation started)"));
    EXPECT_TRUE(log.logged("[Paste] Step 3: Clipboard original content: text (8B)"));
    EXPECT_EQ(log.lines_containing("[Paste] Clipboard restored (text (8B))").size(), 1u);
}

TEST(Paste, FailedWriteAfterAnEarlierPasteStillRestoresTheOriginal)
{
    PasteScene scene;
    auto& desk = scene.desk;
    desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("original"));
    ASSERT_TRUE(scene.paste("first"));
    desk.clipboard().fail_next(sim::Clipboard::Op::WriteText, Error("busy"));
    ASSERT_FALSE(scene.paste("second"));
    scene.let_restore_run();
    EXPECT_EQ(desk.clipboard().text(), "original");
}

TEST(Paste, RestoreIsSkippedWhenTheClipboardChangedAfterOurWrite)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& log = scene.log;
    desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("original"));
    ASSERT_TRUE(scene.paste("hello"));
    desk.clipboard().set(sim::text_content("copied by the user meanwhile"));
    scene.let_restore_run();
    EXPECT_EQ(desk.clipboard().text(), "copied by the user meanwhile");
    EXPECT_TRUE(log.logged("[Paste] Clipboard restore skipped (clipboard changed since the paste)"));
}

TEST(Paste, PendingRestoreCanBeHurriedAtExit)
{
    PasteScene scene;
    auto& desk = scene.desk;
    desk.launch_focused(sim::edit_box());
    desk.clipboard().set(sim::text_content("original"));
    ASSERT_TRUE(scene.paste("hello"));
    restore_pending_clipboard_now();
    EXPECT_EQ(desk.clipboard().text(), "original");
}

TEST(Paste, ReplaceAndSimulateLogLengthsOnly)
{
    PasteScene scene;
    auto& desk = scene.desk;
    auto& log = scene.log;
    auto& app = desk.launch_focused(sim::edit_box("say hi", 4, 6));
    std::string const chinese = "你好吗";
    ASSERT_TRUE(run_on_clock(desk.clock(), [&] { return replace_selection(desk.services(), desk.clock(), chinese); }));
    EXPECT_EQ(app.text(), "say 你好吗");
    ASSERT_TRUE(run_on_clock(desk.clock(), [&] { return simulate_paste(desk.services(), desk.clock(), chinese); }));
    EXPECT_TRUE(log.logged("[ReplaceSelection] Replacing selection with 3 chars"));
    EXPECT_TRUE(log.logged("[Paste] Simulating paste, text_len=9..."));
    EXPECT_TRUE(log.logged("[Paste] Step 3: Clipboard write OK (9B)"));
    EXPECT_TRUE(log.never_logged(chinese));
}

}  // namespace
}  // namespace tovi::platform
