#include "pipeline/pipeline.h"

#include "api/testing/fake_service.h"
#include "lib/login_prompt.h"
#include "lib/settings_commands.h"
#include "lib/session/tests/session_fixture.h"
#include "lib/tests/shell_fixture.h"
#include "platform/windows/clipboard_operation.h"

#include <gtest/gtest.h>

namespace tovi::pipeline {
namespace {

using api::testing::FakeService;
using api::testing::Reply;
using framework::OrderedJson;
using focus::Editability;
using testing::ShellFixture;

std::string answer(std::string_view normalized, bool popup = false, bool replace = false, std::string_view original = "")
{
    OrderedJson data{{"originalText", original.empty() ? normalized : original},
                     {"normalizedText", normalized},
                     {"language", "en"},
                     {"shouldPopup", popup},
                     {"shouldReplace", replace},
                     {"isSearch", false},
                     {"costTime", 12}};
    return OrderedJson{{"errCode", 0}, {"errMsg", "ok"}, {"data", data}}.dump();
}

// One dictation's end: a signed-in user, a one-second recording, the fake service answering.
struct Dictation {
    ShellFixture shell;
    FakeService service;
    sim::App* editor = nullptr;

    Dictation()
    {
        EXPECT_TRUE(set_api_base_url(shell.state(), service.base_url()));
        **shell.state().sid.lock() = "session";
        for (auto const* label : {"main", "result"})
            shell.page(label).listen("pipeline-complete", [](auto const&) {});
        for (auto const* label : {"main"})
            shell.page(label).listen("recording-error", [](auto const&) {});
        editor = &shell.desktop.launch_focused(sim::edit_box("Dear team, ", 11, 11));
    }

    void run(Editability editability, std::string selected = {})
    {
        auto recording = std::make_shared<audio::RecordingResult>();
        recording->samples.assign(48000, 0.1f);
        recording->sample_rate = 48000;
        recording->channels = 1;
        recording->ogg_data = {'O', 'g', 'g', 'S'};
        shell.state().is_processing = true;
        run_pipeline_task({shell.app(), recording, service.base_url(), std::move(selected), editability},
                          [] { return false; });
        shell.run();
    }

    OrderedJson completion() const
    {
        auto const events = shell.received("main", "pipeline-complete");
        return events.empty() ? OrderedJson() : events.back();
    }
};

TEST(Pipeline, DeliversByTheAnswerAndTheEditability)
{
    struct Case {
        std::string name;
        std::string reply;
        Editability editability;
        std::string action, in_editor;
        bool window;
    };
    Case const cases[] = {
        {"paste into an editor", answer("hello world"), Editability::Assumed, "pasted", "Dear team, hello world", false},
        {"empty text is idle even when a popup is asked", answer("", true), Editability::Confirmed, "idle", "Dear team, ", false},
        {"popup asked", answer("42", true), Editability::Confirmed, "popup", "Dear team, ", true},
        {"control takes no text", answer("hello"), Editability::NonEditable, "popup", "Dear team, ", true},
        {"replace on an assumed control shows it", answer("hello", false, true), Editability::Assumed, "popup", "Dear team, ", true},
        {"replace on a confirmed control", answer("Hi all,", false, true), Editability::Confirmed, "replaced", "Dear team, Hi all,", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Dictation dictation;
        dictation.service.script("/api/voice/asr/v2", {Reply::json(200, c.reply)});
        dictation.run(c.editability);
        auto const completion = dictation.completion();
        EXPECT_EQ(completion.value("action", ""), c.action);
        EXPECT_EQ(completion.value("audio_duration", 0), 1000);
        EXPECT_EQ(completion.value("cost_time", 0), 12);
        EXPECT_TRUE(completion.contains("compression_ratio"));
        EXPECT_EQ(dictation.editor->text(), c.in_editor);
        EXPECT_EQ(dictation.shell.window_state("result").visible, c.window);
        EXPECT_FALSE(dictation.shell.state().is_processing);
        EXPECT_TRUE(dictation.shell.log.lines().back().ends_with("========== Recording Session End =========="));
        EXPECT_TRUE(dictation.shell.log.never_logged("hello"));
    }
}

TEST(Pipeline, PopupKeepsTheOriginalTextOnlyWhenItDiffers)
{
    Dictation dictation;
    dictation.service.script("/api/voice/asr/v2", {Reply::json(200, answer("Hello, world.", true, false, "hello world"))});
    dictation.run(Editability::Confirmed);
    auto const pending = **dictation.shell.state().pending_result.lock();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->text, "Hello, world.");
    EXPECT_EQ(pending->original_text, "hello world");
}

TEST(Pipeline, FailuresAreShownAndEndTheDictation)
{
    struct Case {
        std::string name;
        std::vector<Reply> replies;
        std::string key;            // what the result window shows; empty: no window
        std::string error_prefix;   // of "recording-error"; empty: none emitted
    };
    Case const cases[] = {
        {"service error", {Reply::json(200, R"({"errCode":500,"errMsg":"busy","data":null})")}, "server.error_generic",
         "API error 500: busy"},
        {"connection closed twice", {Reply::close()}, "server.network_error", "HTTP request failed"},
        {"expired session", {Reply::json(200, R"({"errCode":401,"errMsg":"expired","data":null})")}, "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Dictation dictation;
        dictation.service.script("/api/voice/asr/v2", c.replies);
        dictation.run(Editability::Assumed);
        auto& shell = dictation.shell;
        auto const errors = shell.received("main", "recording-error");
        EXPECT_EQ(errors.empty(), c.error_prefix.empty());
        if (!errors.empty()) {
            EXPECT_TRUE(errors.back().get<std::string>().starts_with(c.error_prefix)) << errors.back().dump();
        }
        auto const shown = shell.received("result", "result-show");
        if (c.key.empty()) {
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(**shell.state().sid.lock());
            EXPECT_TRUE(LOGIN_PROMPT_SHOWING);
            hide_login_prompt(shell.app(), shell.state());
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().value("text", ""), c.key);
            EXPECT_EQ(shown.back().value("is_error", false), true);
        }
        EXPECT_EQ(dictation.completion().value("action", ""), "error");
        EXPECT_EQ(dictation.editor->text(), "Dear team, ");
        EXPECT_FALSE(shell.state().is_processing);
    }
}

TEST(Pipeline, AFailedPasteShowsTheWordsInsteadOfLosingThem)
{
    Dictation dictation;
    auto& shell = dictation.shell;
    auto blocked = sim::edit_box();
    blocked.elevated = true;
    shell.desktop.launch_focused(blocked);
    dictation.service.script("/api/voice/asr/v2", {Reply::json(200, answer("the words"))});
    dictation.run(Editability::Assumed);

    auto const shown = shell.received("result", "result-show");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().value("text", ""), "the words");
    EXPECT_EQ(shown.back().value("is_error", true), false);
    EXPECT_EQ((**shell.state().pending_result.lock())->text, "the words");
    EXPECT_EQ(shell.received("main", "recording-error").size(), 1u);
    EXPECT_EQ(dictation.completion().value("action", ""), "error");
    EXPECT_EQ(shell.desktop.clipboard().text(), "the words");   // still there to paste by hand
}

TEST(AudioDuration, FromSamplesRateAndChannels)
{
    audio::RecordingResult recording;
    recording.samples.assign(96000, 0.0f);
    recording.sample_rate = 48000;
    recording.channels = 2;
    EXPECT_EQ(audio_duration_ms(recording), 1000u);
    recording.sample_rate = 0;
    EXPECT_EQ(audio_duration_ms(recording), 0u);
}

}  // namespace
}  // namespace tovi::pipeline

namespace tovi::pipeline {
namespace {

using namespace std::chrono_literals;

TEST(DictationScenario, HoldSpeakReleaseTypesIntoTheEditorAndGivesTheClipboardBack)
{
    FakeService service;
    service.script("/api/voice/asr/v2", {Reply::json(200, answer("hello world"))});
    testing::SessionFixture f;
    ASSERT_TRUE(set_api_base_url(f.state(), service.base_url()));
    session::session_seams(f.shell.app()).start_pipeline = pipeline_task_starter();
    f.focus->editability = Editability::Assumed;
    f.desk.clipboard().set(sim::ClipboardContent{.text = "user clipboard"});

    f.dictate(1000ms, 800ms);
    ASSERT_TRUE(f.advance_until([&] { return f.target->text() == "hello world"; }, "the text in the editor"));
    ASSERT_TRUE(f.advance_until([&] { return f.desk.clipboard().text() == "user clipboard"; }, "the clipboard back"));
    ASSERT_TRUE(f.wait_until([&] { return !f.state().is_processing; }, "the dictation's end"));

    auto const requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const* audio = requests[0].part("file");
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->content.starts_with("OggS")) << "an Ogg Opus upload";
    EXPECT_EQ(audio->file_name, "recording.ogg");
    EXPECT_TRUE(f.log.never_logged("hello world"));
}

}  // namespace
}  // namespace tovi::pipeline

namespace tovi::pipeline {
namespace {

using namespace std::chrono_literals;

TEST(DictationScenario, ASecondDictationRightAfterAPasteKeepsTheUsersClipboard)
{
    FakeService service;
    service.script("/api/voice/asr/v2", {Reply::json(200, answer("one")), Reply::json(200, answer(" two"))});
    testing::SessionFixture f;
    ASSERT_TRUE(set_api_base_url(f.state(), service.base_url()));
    session::session_seams(f.shell.app()).start_pipeline = pipeline_task_starter();
    f.focus->editability = Editability::Assumed;
    f.desk.clipboard().set(sim::ClipboardContent{.text = "user clipboard"});

    f.dictate(1000ms, 800ms);
    ASSERT_TRUE(f.advance_until([&] { return f.target->text() == "one"; }, "the first text"));
    ASSERT_TRUE(f.wait_until([&] { return !f.state().is_processing; }, "the first dictation's end"));
    // Within the 800 ms before the clipboard comes back, the user dictates again.
    EXPECT_NE(f.desk.clipboard().text(), "user clipboard");
    f.dictate(1000ms, 800ms);
    ASSERT_TRUE(f.advance_until([&] { return f.target->text() == "one two"; }, "the second text"));
    ASSERT_TRUE(f.advance_until([&] { return f.desk.clipboard().text() == "user clipboard"; }, "the clipboard back"));
}

}  // namespace
}  // namespace tovi::pipeline
