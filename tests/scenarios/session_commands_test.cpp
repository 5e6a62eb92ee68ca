// The web UI's session commands on the real start-up.

#include "dictation/session_commands.h"
#include "dictation_fixture.h"
#include "hook/keyboard_hook.h"

#include <gtest/gtest.h>

namespace tovi::test {
namespace {

using namespace std::chrono_literals;
using framework::OrderedJson;

TEST(SessionCommands, TrimsEveryKindOfWhiteSpace)
{
    struct Case {
        char const* in;
        char const* out;
    };
    for (auto const& c :
         {Case{"  word  ", "word"}, Case{"\t\n two words \r", "two words"}, Case{"\u00A0\u3000wide\u2003", "wide"},
          Case{"   ", ""}, Case{"", ""}, Case{"\u00E9t\u00E9", "\u00E9t\u00E9"}})
        EXPECT_EQ(dictation::trim_white_space(c.in), c.out) << c.in;
}

TEST(SessionCommands, ShortTapDiscardWithNothingRecording)
{
    DictationFixture f;
    f.shell.sessions.add({.process_id = 4242, .instance_id = "music", .muted = false});
    EXPECT_EQ(f.invoke("main", "frontend_short_tap_discard")["ok"], true);
    EXPECT_EQ(f.main_events("hotkey-state"), (std::vector<OrderedJson>{"released"}));
    EXPECT_EQ(f.main_events("recording-discarded").size(), 1u);
    EXPECT_EQ(f.shell.received("feature-tip", "feature-tip-shown"), (std::vector<OrderedJson>{"shortcut-hint"}));
}

TEST(SessionCommands, HandsFreeToggleDuringARecordingKeepsIt)
{
    DictationFixture f;
    f.desk.focus_own_window("main");
    f.invoke("main", "frontend_hotkey_pressed_with_selection", {{"selectedText", "x"}, {"isEditable", true}});
    ASSERT_TRUE(f.recording());
    f.invoke("main", "frontend_hands_free_toggle");
    EXPECT_TRUE(f.recording());
    EXPECT_TRUE(hook::hook_globals().hands_free);
    EXPECT_EQ(f.main_events("hotkey-state").back(), "hands-free-pressed");
    EXPECT_EQ(f.shell.received("toast", "toast-status").back(), "recording-handsfree");
    EXPECT_EQ(f.main_events("recording-started").size(), 1u) << "no second recording";

    f.speak(1s);
    f.invoke("main", "frontend_hands_free_toggle");
    EXPECT_EQ(f.pipelines(), 1u);
    EXPECT_FALSE(hook::hook_globals().hands_free);
}

TEST(SessionCommands, RefusedWhileProcessingExceptCancelAndDiscard)
{
    DictationFixture f;
    f.state().is_processing = true;
    for (auto const* command : {"frontend_hotkey_pressed", "frontend_hotkey_released", "frontend_hotkey_cancelled"})
        f.invoke("main", command);
    f.invoke("main", "frontend_hotkey_pressed_with_selection", {{"selectedText", ""}, {"isEditable", false}});
    EXPECT_TRUE(f.main_events("hotkey-state").empty());
    EXPECT_TRUE(f.log.logged("[Frontend] Hotkey cancelled ignored: previous request still processing"));

    f.invoke("toast", "cancel_handsfree_recording");
    EXPECT_EQ(f.main_events("hotkey-state"), (std::vector<OrderedJson>{"cancelled"}));
    EXPECT_EQ(f.main_events("recording-cancelled").size(), 1u);
}

TEST(SessionCommands, PressedWithSelectionWhileSignedOutShowsThePrompt)
{
    DictationFixture f({.signed_in = false});
    f.invoke("main", "frontend_hotkey_pressed_with_selection",
             {{"selectedText", "secret words"}, {"isEditable", true}});
    EXPECT_TRUE(f.log.logged("========== Recording Session Start =========="));
    EXPECT_TRUE(f.log.logged("selection=12 chars, is_editable=true"));
    EXPECT_EQ(f.shell.received("login-prompt", "login-prompt-shown").size(), 1u);
    EXPECT_FALSE(f.recording());
    EXPECT_TRUE(f.log.never_logged("secret words"));
}

TEST(SessionCommands, MissingArgumentIsRejectedBeforeTheBody)
{
    DictationFixture f;
    auto const answer = f.invoke("main", "frontend_hotkey_pressed_with_selection", {{"isEditable", true}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_FALSE(f.log.logged("Recording Session Start"));
}

}  // namespace
}  // namespace tovi::test
