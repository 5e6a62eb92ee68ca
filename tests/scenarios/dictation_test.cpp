// Starting and ending a dictation, the handler's timing rules and the older recording commands, on
// the real start-up with a pipeline double.

#include "dictation/dictation.h"
#include "dictation/hook_event_handler.h"
#include "dictation_fixture.h"
#include "hook/keyboard_hook.h"

#include <gtest/gtest.h>

namespace tovi::test {
namespace {

using namespace std::chrono_literals;
using framework::OrderedJson;

TEST(DictationEnd, DurationDiagnostics)
{
    struct Case {
        std::uint64_t pcm, ogg;
        char const* percent;
        bool mismatch;
    };
    for (auto const& c :
         {Case{1000, 1260, "26.0", true}, Case{1000, 1200, "20.0", false}, Case{0, 500, "0.0", false}}) {
        audio::RecordingResult recording;
        recording.pcm_duration_ms = c.pcm;
        recording.ogg_duration_ms = c.ogg;
        auto const info = dictation::audio_duration_info(recording);
        EXPECT_EQ(info["diff_ratio_percent"], c.percent) << c.pcm << "/" << c.ogg;
        EXPECT_EQ(info["has_mismatch"], c.mismatch) << c.pcm << "/" << c.ogg;
    }
    audio::RecordingResult exact;
    exact.sample_rate = 10;
    exact.channels = 1;
    exact.samples.resize(3);
    EXPECT_FALSE(dictation::recording_duration(exact) < dictation::shortest_recording_seconds)
        << "0.3 s is long enough";
    exact.channels = 0;
    EXPECT_EQ(dictation::recording_duration(exact), 0.0f);
}

TEST(DictationEnd, PipelineThatCannotStartClearsTheProcessingFlag)
{
    DictationFixture f;
    f.pipeline.refuse(Error("the runtime is shutting down"));
    f.dictate(1s, 1s);
    ASSERT_TRUE(f.advance_until([&] { return f.log.logged("Failed to start the pipeline"); }, "the refusal"));
    f.wait_until([&] { return !f.main_events("recording-error").empty(); }, "the error");
    EXPECT_FALSE(f.state().is_processing);
    EXPECT_EQ(f.main_events("recording-error").front(), "the runtime is shutting down");
    f.dictate(1s, 1s);
    ASSERT_TRUE(f.advance_until([&] { return f.log.lines_containing("Failed to start the pipeline").size() == 2; },
                                "a second dictation"));
}

TEST(DictationEnd, WaitsForTheSelectionProbeAtMost1500Ms)
{
    for (bool finishes : {true, false}) {
        SCOPED_TRACE(finishes ? "probe finished" : "probe hangs");
        DictationFixture f;
        f.focus->finishes = finishes;
        f.focus->selection = "chosen";
        f.focus->editability = dictation::Editability::Confirmed;
        f.dictate(1s, 1s);
        ASSERT_TRUE(f.advance_until([&] { return f.pipelines() == 1; }, "the pipeline"));
        auto const input = f.pipeline.inputs().front();
        EXPECT_EQ(input.selected_text, finishes ? "chosen" : "");
        EXPECT_EQ(input.editability,
                  finishes ? dictation::Editability::Confirmed : dictation::Editability::NonEditable);
        EXPECT_EQ(f.log.logged("Selection probe timed out after 1500ms, using defaults"), !finishes);
        EXPECT_EQ(f.log.logged("ms for selection probe to complete"), !finishes);
        EXPECT_EQ(f.focus->take_selected_text(), "") << "the selection is handed over once";
    }
}

TEST(DictationEnd, ReleaseWithoutRecordingCancels)
{
    DictationFixture f;
    f.with_clock_running([&] { f.shell.dictation().handle_hotkey_released(); });
    f.shell.run();
    EXPECT_EQ(f.main_events("recording-cancelled").size(), 1u);
    EXPECT_TRUE(f.main_events("audio-duration-info").empty());
    EXPECT_TRUE(f.log.logged("[handle_hotkey_released] No recording in progress, hiding toast"));
}

TEST(DictationStart, ResultWindowOffersASearchAnswerAsSelection)
{
    struct Case {
        char const* name;
        bool visible;
        std::optional<ResultContent> content;
        std::optional<std::string> fallback;
        char const* line;
    };
    Case const cases[] = {
        {"search answer", true, ResultContent{"the answer", std::nullopt, "en", true, false}, "the answer",
         "Result window visible with is_search=true, text=10 chars"},
        {"empty search answer", true, ResultContent{"", std::nullopt, "en", true, false}, std::nullopt,
         "Result window visible but is_search=true, not using as fallback"},
        {"plain result", true, ResultContent{"text", std::nullopt, "en", false, false}, std::nullopt,
         "Result window visible but is_search=false, not using as fallback"},
        {"hidden", false, ResultContent{"the answer", std::nullopt, "en", true, false}, std::nullopt,
         "Result window not visible, no fallback"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DictationFixture f;
        **f.state().current_result.lock() = c.content;
        if (c.visible)
            (void)f.shell.window("result").show();
        f.shell.run();
        f.press();
        ASSERT_TRUE(f.wait_until([&] { return f.recording(); }, "the recording"));
        EXPECT_EQ(f.focus->fallback_seen, c.fallback);
        EXPECT_TRUE(f.log.logged(c.line));
        EXPECT_TRUE(f.log.never_logged("the answer"));
    }
}

TEST(DictationStart, PressWhileRecordingChangesNothing)
{
    DictationFixture f;
    f.press();
    ASSERT_TRUE(f.wait_until([&] { return f.recording(); }, "the recording"));
    f.with_clock_running([&] { f.shell.dictation().start_recording_core(); });
    f.shell.run();
    EXPECT_TRUE(f.log.logged("[start_recording_core] Got recorder lock, is_recording=true"));
    EXPECT_EQ(f.main_events("recording-started").size(), 1u);
    EXPECT_EQ(f.main_events("hotkey-state").size(), 2u);
}

TEST(HookEventHandler, LongPressBoundaryAndStaleFrontendRelease)
{
    struct Case {
        char const* name;
        std::chrono::milliseconds held;
        char const* line;
    };
    for (auto const& c : {Case{"400 ms ends", 400ms, "[handle_hotkey_released] Start"},
                          Case{"399 ms is held back", 399ms, "Short tap: deferring release"}}) {
        SCOPED_TRACE(c.name);
        DictationFixture f;
        f.dictate(c.held, 500ms);
        EXPECT_TRUE(f.wait_for_log(c.line));
        // Not f.recording(): the handler holds the recorder while its stop waits for the clock.
        f.advance_until(
            [&] { return f.pipelines() == 1 || !f.shell.received("feature-tip", "feature-tip-shown").empty(); },
            "the end");
    }

    DictationFixture f;
    dictation::HookEventHandler handler(f.shell.dictation(), f.clock);
    handler.handle(hook::HookEvent::hotkey_up(31000, true));
    EXPECT_TRUE(f.log.logged("Stale frontend keyup (31000ms held), recording was already cancelled — skipping"));
    EXPECT_FALSE(f.log.logged("[handle_hotkey_released]"));
}

TEST(HookEventHandler, ReportsTheHookStatus)
{
    DictationFixture f;
    dictation::HookEventHandler handler(f.shell.dictation(), f.clock);
    handler.handle(hook::HookEvent::hook_failed());
    f.shell.run();
    auto const statuses = f.main_events("hotkey-hook-status");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "failed");
    EXPECT_EQ(f.main_events("recording-error"),
              (std::vector<OrderedJson>{"Hotkey hook installation failed. Please restart the application."}));
}

TEST(RecordingCommands, StartAndStopWithoutTheDictation)
{
    DictationFixture f;
    auto const stop_idle = f.invoke("main", "stop_recording");
    EXPECT_EQ(stop_idle["value"], 0);
    EXPECT_EQ(f.main_events("hotkey-state"), (std::vector<OrderedJson>{"released"}));

    for (auto [spoken, kept] : {std::pair{2000ms, true}, std::pair{200ms, false}}) {
        SCOPED_TRACE(spoken.count());
        **f.state().last_recording.lock() = nullptr;
        EXPECT_EQ(f.invoke("main", "start_recording")["ok"], true);
        ASSERT_TRUE(f.recording());
        f.speak(spoken);
        auto const stopped = f.invoke("main", "stop_recording");
        EXPECT_NEAR(stopped["value"].get<double>(), spoken.count() / 1000.0, 0.02);
        EXPECT_EQ(**f.state().last_recording.lock() != nullptr, kept);
    }
    EXPECT_EQ(f.pipelines(), 0u);
    EXPECT_FALSE(f.state().is_processing);
    EXPECT_TRUE(f.log.logged("[start_recording] Using MP3 bitrate: 32000 kbps"));

    f.state().is_processing = true;
    auto const refused = f.invoke("main", "start_recording");
    EXPECT_EQ(refused["error"], "Previous request is still processing");
}

TEST(RecordingCommands, FailedStartGivesOtherApplicationsTheirSoundBack)
{
    DictationFixture f({.microphone = false});
    f.shell.sessions.add({.process_id = 4242, .instance_id = "music"});
    auto const refused = f.invoke("main", "start_recording");
    EXPECT_EQ(refused["error"], "No input device found");
    EXPECT_EQ(f.shell.sessions.muted("music"), false);
    EXPECT_FALSE(f.recording());
}

TEST(RecordingCommands, IsRecordingReadsTheRecorder)
{
    DictationFixture f;
    EXPECT_EQ(f.invoke("main", "is_recording")["value"], false);
    f.press();
    ASSERT_TRUE(f.wait_until([&] { return f.recording(); }, "the recording"));
    EXPECT_EQ(f.invoke("main", "is_recording")["value"], true);
    EXPECT_EQ(f.shell.dictation().is_recording(), true);
}

}  // namespace
}  // namespace tovi::test
