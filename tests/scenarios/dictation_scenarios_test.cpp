// Whole dictations: keys on the simulated desktop, the real start-up, recorder and windows, and a
// double standing in for the recognition pipeline.

#include "dictation/dictation.h"
#include "dictation_fixture.h"
#include "hook/keyboard_hook.h"
#include "lib/login_prompt.h"

#include <gtest/gtest.h>

namespace tovi::test {
namespace {

using namespace std::chrono_literals;
using framework::OrderedJson;

std::vector<OrderedJson> texts(std::initializer_list<char const*> values)
{
    std::vector<OrderedJson> out;
    for (auto const* value : values)
        out.emplace_back(value);
    return out;
}

TEST(DictationScenario, HoldAndReleaseHandsTheRecordingToThePipeline)
{
    DictationFixture f;
    f.focus->selection = "the selected words";
    f.shell.sessions.add({.process_id = 4242, .instance_id = "music"});
    f.desk.input().key_down(os::vk::right_menu, /*repeats=*/8);  // auto-repeat while held
    ASSERT_TRUE(f.wait_until([&] { return f.recording(); }, "the recording"));
    EXPECT_EQ(f.shell.sessions.muted("music"), true);
    f.speak(1200ms);
    f.clock.advance(1200ms);
    f.release();
    ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));

    auto const input = f.pipeline.inputs().front();
    EXPECT_NEAR(dictation::recording_duration(*input.recording), 1.2f, 0.05f);
    EXPECT_FALSE(input.recording->ogg_data.empty());
    EXPECT_EQ(input.selected_text, "the selected words");
    EXPECT_EQ(input.editability, dictation::Editability::Assumed);
    EXPECT_EQ(input.api_base_url, std::string(default_api_base_url));
    EXPECT_TRUE(f.state().is_processing);
    EXPECT_EQ(**f.state().last_recording.lock(), input.recording) << "kept as the last recording without a copy";
    EXPECT_EQ(f.shell.sessions.muted("music"), false);
    EXPECT_TRUE(f.target->received().empty()) << "the trigger never reaches the application";
    EXPECT_EQ(f.focus->probes.load(), 1);
    EXPECT_EQ(f.main_events("hotkey-state"), texts({"pressed", "released"}));
    EXPECT_EQ(f.main_events("recording-started").size(), 1u);
    EXPECT_EQ(f.main_events("recording-stopped").size(), 1u);
    EXPECT_EQ(f.shell.received("toast", "toast-status").back(), "processing");
    EXPECT_EQ(f.log.lines_containing("[HookWindows] Received event: HotkeyDown").size(), 1u);
    EXPECT_TRUE(f.log.never_logged("the selected words"));
}

TEST(DictationScenario, ShortTapIsDiscardedWithTheShortcutHint)
{
    DictationFixture f;
    f.dictate(150ms, 150ms);
    ASSERT_TRUE(f.wait_for_log("Short tap: deferring release"));
    EXPECT_TRUE(f.recording()) << "the recording goes on while the tap is held back";
    f.clock.advance(500ms);
    ASSERT_TRUE(
        f.advance_until([&] { return !f.shell.received("feature-tip", "feature-tip-shown").empty(); }, "the hint"));
    EXPECT_EQ(f.shell.received("feature-tip", "feature-tip-shown").front(), "shortcut-hint");
    EXPECT_FALSE(f.recording());
    EXPECT_EQ(f.pipelines(), 0u);
    EXPECT_FALSE(**f.state().last_recording.lock());
    EXPECT_EQ(f.main_events("hotkey-state").back(), "released");
}

TEST(DictationScenario, DoubleTapEntersHandsFreeAndTheNextPressEndsIt)
{
    DictationFixture f;
    f.dictate(150ms, 150ms);
    ASSERT_TRUE(f.wait_for_log("Short tap: deferring release"));
    f.clock.advance(300ms);
    f.press();
    ASSERT_TRUE(f.wait_for_log("Seamless transition: deferred release cancelled"));
    EXPECT_TRUE(hook::hook_globals().hands_free);
    f.release();
    ASSERT_TRUE(f.wait_for_log("HotkeyUp ignored: hands-free mode active"));
    EXPECT_EQ(f.shell.received("toast", "toast-status").back(), "recording-handsfree");
    f.speak(2s);
    f.clock.advance(2s);
    f.press();
    ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));
    f.release();
    EXPECT_FALSE(hook::hook_globals().hands_free);
    EXPECT_EQ(f.main_events("hotkey-state"), texts({"pressed", "hands-free-pressed", "released"}));
    EXPECT_EQ(f.focus->probes.load(), 1) << "hands-free continues the same recording";
}

TEST(DictationScenario, HandsFreeFinishedOrCancelledFromTheToast)
{
    struct Case {
        char const* command;
        std::size_t pipelines;
        char const* last_state;
    };
    for (auto const& c :
         {Case{"frontend_hands_free_toggle", 1, "released"}, Case{"cancel_handsfree_recording", 0, "cancelled"}}) {
        SCOPED_TRACE(c.command);
        DictationFixture f;
        f.dictate(150ms, 150ms);
        ASSERT_TRUE(f.wait_for_log("Short tap: deferring release"));
        f.clock.advance(200ms);
        f.press();
        ASSERT_TRUE(f.wait_for_log("Seamless transition"));
        f.release();
        ASSERT_TRUE(f.wait_for_log("HotkeyUp ignored"));
        f.speak(1s);
        f.clock.advance(1s);
        EXPECT_EQ(f.invoke("toast", c.command).value("ok", false), true);
        EXPECT_EQ(f.pipelines(), c.pipelines);
        EXPECT_FALSE(f.recording());
        EXPECT_FALSE(hook::hook_globals().hands_free);
        EXPECT_EQ(f.main_events("hotkey-state").back(), c.last_state);
    }
}

TEST(DictationScenario, SecondPressAfterTheDoubleTapWindowStartsAFreshDictation)
{
    DictationFixture f;
    f.dictate(150ms, 150ms);
    ASSERT_TRUE(f.wait_for_log("Short tap: deferring release"));
    f.clock.advance(520ms);
    f.press();
    ASSERT_TRUE(f.advance_until(
        [&] {
            return f.log.lines_containing("HotkeyDown: recording started immediately (is_recording=true)").size() == 2;
        },
        "the second dictation"));
    EXPECT_FALSE(f.log.logged("Double-tap detected"));
    ASSERT_TRUE(
        f.wait_until([&] { return !f.shell.received("feature-tip", "feature-tip-shown").empty(); }, "the hint"));
    EXPECT_EQ(f.shell.received("feature-tip", "feature-tip-shown").front(), "shortcut-hint");
    EXPECT_TRUE(f.recording());
    EXPECT_FALSE(hook::hook_globals().hands_free);
}

TEST(DictationScenario, StartedByTheWebUiAndReleasedInAnotherApplication)
{
    DictationFixture f;
    f.desk.focus_own_window("main");
    f.press();  // the page sees the key and asks for a dictation with its selection
    auto answer = f.invoke("main", "frontend_hotkey_pressed_with_selection",
                           {{"selectedText", "  page text  "}, {"isEditable", true}});
    ASSERT_EQ(answer.value("ok", false), true) << answer.dump();
    ASSERT_TRUE(f.recording());
    EXPECT_EQ(f.focus->probes.load(), 0) << "the page gave its own selection";
    f.desk.focus(*f.target);
    f.speak(1s);
    f.clock.advance(2s);
    f.release();
    ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));
    auto const input = f.pipeline.inputs().front();
    EXPECT_EQ(input.selected_text, "page text");
    EXPECT_EQ(input.editability, dictation::Editability::Confirmed);
    EXPECT_TRUE(f.log.logged("Frontend-started recording released outside app"));
    EXPECT_EQ(f.desk.input().async_key_state(os::vk::right_menu), 0);
    EXPECT_TRUE(f.log.never_logged("page text"));
}

TEST(DictationScenario, AnotherKeyWhileTheTriggerIsHeldInOurWindowCancels)
{
    DictationFixture f;
    f.desk.focus_own_window("main");
    f.press();
    f.invoke("main", "frontend_hotkey_pressed_with_selection", {{"selectedText", ""}, {"isEditable", false}});
    ASSERT_TRUE(f.recording());
    f.invoke("main", "frontend_hotkey_cancelled");
    f.release();
    EXPECT_FALSE(f.recording());
    EXPECT_EQ(f.pipelines(), 0u);
    EXPECT_EQ(f.main_events("recording-cancelled").size(), 1u);
    EXPECT_EQ(f.main_events("hotkey-state").back(), "cancelled");
    EXPECT_TRUE(f.log.logged("[handle_hotkey_cancelled] Recording stopped and discarded"));
}

TEST(DictationScenario, CombinationsStartAndEndDictations)
{
    struct Case {
        char const* name;
        std::vector<std::string> modifiers;
        std::vector<std::uint32_t> held;
    };
    for (auto const& c : {Case{"Ctrl+Shift+A", {"Ctrl", "Shift"}, {os::vk::left_control, os::vk::left_shift}},
                          Case{"Alt+A", {"Alt"}, {os::vk::left_menu}}}) {
        SCOPED_TRACE(c.name);
        DictationFixture f;
        f.invoke("main", "set_hotkey_config", {{"key", "A"}, {"modifiers", c.modifiers}});
        for (auto vk : c.held)
            f.press(vk);
        f.dictate(800ms, 800ms, os::vk::key_a);
        ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));
        for (auto vk : c.held) {
            EXPECT_EQ(f.desk.input().async_key_state(vk), 0) << "modifier left held: " << vk;
            f.release(vk);
        }
        for (auto const& received : f.target->received())
            EXPECT_NE(received.code, os::vk::key_a) << "the trigger reached the application";
    }
}

TEST(DictationScenario, RefusedStartsRecordNothing)
{
    struct Case {
        char const* name;
        bool signed_in;
        bool processing;
        char const* line;
    };
    for (auto const& c :
         {Case{"signed out", false, false, "[HookWindows] User not logged in, showing login prompt"},
          Case{"still processing", true, true, "HotkeyDown ignored: previous request still processing"}}) {
        SCOPED_TRACE(c.name);
        DictationFixture f({.signed_in = c.signed_in});
        f.state().is_processing = c.processing;
        f.press();
        ASSERT_TRUE(f.wait_for_log(c.line));
        f.release();
        f.press();
        f.release();
        ASSERT_TRUE(
            f.wait_until([&] { return f.log.lines_containing("[HookWindows] HotkeyUp:").size() == 2; }, "both"));
        EXPECT_FALSE(f.recording());
        EXPECT_TRUE(f.main_events("hotkey-state").empty());
        EXPECT_EQ(f.log.lines_containing(c.line).size(), c.signed_in ? 2u : 1u) << "the prompt is shown once";
        EXPECT_EQ(f.shell.received("login-prompt", "login-prompt-shown").size(), c.signed_in ? 0u : 1u);
    }
}

TEST(DictationScenario, RecordingUnderThreeTenthsOfASecondIsDropped)
{
    DictationFixture f;
    f.dictate(450ms, 200ms);
    ASSERT_TRUE(f.advance_until([&] { return !f.main_events("recording-stopped").empty(); }, "the stop"));
    EXPECT_NEAR(f.main_events("recording-stopped").front().get<double>(), 0.2, 0.02);
    EXPECT_EQ(f.pipelines(), 0u);
    EXPECT_FALSE(f.state().is_processing);
    EXPECT_FALSE(**f.state().last_recording.lock());
}

TEST(DictationScenario, NoMicrophoneShowsTheErrorAndLeavesNothingBehind)
{
    DictationFixture f({.microphone = false});
    f.shell.sessions.add({.process_id = 4242, .instance_id = "music"});
    f.press();
    ASSERT_TRUE(f.wait_until([&] { return !f.shell.received("feature-tip", "feature-tip-shown").empty(); }, "the tip"));
    ASSERT_EQ(f.main_events("recording-error").size(), 1u);
    EXPECT_EQ(f.main_events("recording-error").front(), "No input device found");
    EXPECT_EQ(f.shell.received("feature-tip", "feature-tip-shown").front(), "mic-device-error");
    EXPECT_EQ(f.shell.sessions.muted("music"), false) << "a failed start gives the sound back";
    EXPECT_EQ(hook::hook_globals().hook_state, hook::HookState::Idle);
    f.release();
    EXPECT_EQ(f.desk.input().async_key_state(os::vk::right_menu), 0);
    EXPECT_FALSE(f.recording());
}

TEST(DictationScenario, TriggerInjectedByAnotherProgramPasses)
{
    DictationFixture f;
    os::KeyInput const tap[] = {{.vk = os::vk::right_menu}, {.vk = os::vk::right_menu, .flags = os::keyeventf::key_up}};
    f.desk.input().inject_from_other_program(tap, false);
    EXPECT_EQ(f.target->received().size(), 2u);
    EXPECT_FALSE(f.log.logged("Received event: HotkeyDown"));
    EXPECT_FALSE(f.recording());
}

TEST(DictationScenario, NextDictationStartsOnceTheLastOneIsProcessed)
{
    DictationFixture f;
    f.dictate(1s, 1s);
    ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));
    f.state().is_processing = false;  // the pipeline pasted and finished
    f.clock.advance(300ms);
    f.dictate(1s, 1s);
    ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 2; }, "the second pipeline"));
    EXPECT_EQ(f.focus->probes.load(), 2);
}

TEST(DictationScenario, ExitDuringARecordingUnmutesAndStopsTheHook)
{
    DictationFixture f;
    f.shell.sessions.add({.process_id = 4242, .instance_id = "music"});
    f.press();
    ASSERT_TRUE(f.wait_until([&] { return f.recording(); }, "the recording"));
    f.shell.finish();
    EXPECT_EQ(f.shell.sessions.muted("music"), false);
    EXPECT_FALSE(f.desk.keyboard_hook().installed());
    EXPECT_TRUE(f.log.logged("[HookWindows] Event handler thread ended"));
    f.release();
    EXPECT_EQ(f.desk.input().async_key_state(os::vk::right_menu), 0);
}

}  // namespace
}  // namespace tovi::test
