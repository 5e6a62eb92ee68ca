#include "dictation/dictation.h"

#include "api/testing/fake_service.h"
#include "dictation_fixture.h"
#include "lib/login_prompt.h"
#include "lib/settings_commands.h"
#include "lib/testing/shell_fixture.h"
#include "platform/windows/clipboard_operation.h"

#include <gtest/gtest.h>

#include <future>

namespace tovi::test {
namespace {

using api::test::FakeService;
using api::test::Reply;
using focus::Editability;
using framework::OrderedJson;

std::string answer(std::string_view normalized, bool popup = false, bool replace = false,
                   std::string_view original = "")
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

// The session end line closes the dictation: no line of the pipeline comes after it. (Other
// threads of the program may still log.)
bool session_end_is_last(log::test::LogCapture const& log)
{
    auto const lines = log.lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->ends_with("========== Recording Session End =========="))
            return true;
        if (line->find("[Pipeline]") != std::string::npos)
            return false;
    }
    return false;
}

// One dictation's end: a signed-in user, a one-second recording, the fake service answering.
struct PipelineRun {
    ShellFixture shell;
    FakeService service;
    sim::App* editor = nullptr;

    explicit PipelineRun(ShellOptions options = {},
                         sim::AppBlueprint editor_spec = sim::edit_box("Dear team, ", 11, 11))
        : shell(options)
    {
        EXPECT_TRUE(set_api_base_url(shell.state(), service.base_url()));
        **shell.state().sid.lock() = "session";
        for (auto const* label : {"main", "result"})
            shell.page(label).listen("pipeline-complete", [](auto const&) {});
        for (auto const* event : {"recording-error", "asr-retry"})
            shell.page("main").listen(event, [](auto const&) {});
        editor = &shell.desktop.launch_focused(std::move(editor_spec));
    }

    // Runs the task on a thread of its own, as the executor would; the future is ready when it ends.
    std::future<void> start(Editability editability, std::string selected = {})
    {
        auto recording = std::make_shared<audio::RecordingResult>();
        recording->samples.assign(48000, 0.1f);
        recording->sample_rate = 48000;
        recording->channels = 1;
        recording->ogg_data = {'O', 'g', 'g', 'S'};
        shell.state().is_processing = true;
        return std::async(std::launch::async, [this, recording, editability, selected = std::move(selected)] {
            shell.dictation().run_pipeline_task({recording, service.base_url(), selected, editability},
                                                [] { return false; });
        });
    }

    void run(Editability editability, std::string selected = {})
    {
        start(editability, std::move(selected)).get();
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
        std::string selected = {};  // a word of the editor's text selected; the caret at its end when empty
    };
    Case const cases[] = {
        {"paste into an editor", answer("hello world"), Editability::Assumed, "pasted", "Dear team, hello world",
         false},
        {"empty text is idle even when a popup is asked", answer("", true), Editability::Confirmed, "idle",
         "Dear team, ", false},
        {"popup asked", answer("42", true), Editability::Confirmed, "popup", "Dear team, ", true},
        {"control takes no text", answer("hello"), Editability::NonEditable, "popup", "Dear team, ", true},
        {"replace on an assumed control shows it", answer("hello", false, true), Editability::Assumed, "popup",
         "Dear team, ", true},
        {"replace on a confirmed control", answer("all", false, true), Editability::Confirmed, "replaced", "Dear all, ",
         false, "team"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const text = "Dear team, ";
        auto const from = c.selected.empty() ? text.size() : text.find(c.selected);
        PipelineRun dictation({}, sim::edit_box(text, from, from + c.selected.size()));
        dictation.service.script("/api/voice/asr/v2", {Reply::json(200, c.reply)});
        dictation.run(c.editability, c.selected);
        auto const completion = dictation.completion();
        EXPECT_EQ(completion.value("action", ""), c.action);
        EXPECT_EQ(completion.value("audio_duration", 0), 1000);
        EXPECT_EQ(completion.value("cost_time", 0), 12);
        EXPECT_TRUE(completion.contains("compression_ratio"));
        EXPECT_EQ(dictation.editor->text(), c.in_editor);
        EXPECT_EQ(dictation.shell.window_state("result").visible, c.window);
        EXPECT_FALSE(dictation.shell.state().is_processing);
        EXPECT_TRUE(session_end_is_last(dictation.shell.log));
        EXPECT_TRUE(dictation.shell.log.never_logged("hello"));
    }
}

TEST(Pipeline, PopupShowsTheMarkdownAsGivenAndTheOriginalOnlyWhenItDiffers)
{
    std::string const markdown = "# Plan\n\n- **ship** it\n- say \"done\" <b>now</b>";
    {
        PipelineRun dictation;
        dictation.service.script("/api/voice/asr/v2",
                                 {Reply::json(200, answer(markdown, true, false, "plan ship it"))});
        dictation.run(Editability::Confirmed);
        auto const pending = **dictation.shell.state().pending_result.lock();
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->text, markdown);
        EXPECT_EQ(pending->original_text, "plan ship it");
        auto const shown = dictation.shell.received("result", "result-show");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].value("text", ""), markdown);
        EXPECT_EQ(shown[0].value("is_error", true), false);
    }
    PipelineRun unchanged;
    unchanged.service.script("/api/voice/asr/v2", {Reply::json(200, answer("Hello.", true))});
    unchanged.run(Editability::Confirmed);
    EXPECT_EQ((**unchanged.shell.state().pending_result.lock())->original_text, std::nullopt);
}

TEST(Pipeline, FailuresAreShownAndEndTheDictation)
{
    struct Case {
        std::string name;
        std::vector<Reply> replies;
        std::string key;           // what the result window shows; empty: no window
        std::string error_prefix;  // of "recording-error"; empty: none emitted
    };
    Case const cases[] = {
        {"service error",
         {Reply::json(200, R"({"errCode":500,"errMsg":"busy","data":null})")},
         "server.error_generic",
         "API error 500: busy"},
        {"connection closed twice", {Reply::close()}, "server.network_error", "HTTP request failed"},
        {"expired session", {Reply::json(200, R"({"errCode":401,"errMsg":"expired","data":null})")}, "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineRun dictation;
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

TEST(Pipeline, AnExpiredSessionDoesNotShowAPromptThatIsAlreadyThere)
{
    PipelineRun dictation;
    auto& shell = dictation.shell;
    show_login_prompt(shell.app());  // on screen already, as after a press while signed out
    shell.run();
    ASSERT_EQ(shell.received("login-prompt", "login-prompt-shown").size(), 1u);
    dictation.service.script("/api/voice/asr/v2",
                             {Reply::json(200, R"({"errCode":401,"errMsg":"expired","data":null})")});
    dictation.run(Editability::Assumed);
    EXPECT_EQ(shell.received("login-prompt", "login-prompt-shown").size(), 1u);
    EXPECT_TRUE(LOGIN_PROMPT_SHOWING);
    hide_login_prompt(shell.app(), shell.state());
}

TEST(Pipeline, AFailedPasteShowsTheWordsInsteadOfLosingThem)
{
    auto blocked = sim::edit_box();
    blocked.elevated = true;
    auto ctrl_v_is_not_paste = sim::edit_box();  // an editor whose Ctrl+V turns the page
    ctrl_v_is_not_paste.paste_chord = sim::PasteChord::None;
    for (auto const& target : {blocked, ctrl_v_is_not_paste}) {
        SCOPED_TRACE(target.elevated ? "window with higher rights" : "Ctrl+V is not paste there");
        PipelineRun dictation;
        auto& shell = dictation.shell;
        auto& app = shell.desktop.launch_focused(target);
        shell.desktop.clipboard().set(sim::ClipboardContent{.text = "user clipboard"});
        dictation.service.script("/api/voice/asr/v2", {Reply::json(200, answer("the words"))});
        dictation.run(Editability::Assumed);

        auto const shown = shell.received("result", "result-show");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().value("text", ""), "the words");
        EXPECT_EQ(shown.back().value("is_error", true), false);
        EXPECT_EQ((**shell.state().pending_result.lock())->text, "the words");
        EXPECT_EQ(shell.received("main", "recording-error").size(), 1u);
        EXPECT_EQ(dictation.completion().value("action", ""), "error");
        EXPECT_EQ(app.text(), "");
        EXPECT_EQ(shell.desktop.clipboard().text(), "user clipboard") << "the words are safe in the result window";
    }
}

TEST(AudioDuration, FromSamplesRateAndChannels)
{
    audio::RecordingResult recording;
    recording.samples.assign(96000, 0.0f);
    recording.sample_rate = 48000;
    recording.channels = 2;
    EXPECT_EQ(dictation::audio_duration_ms(recording), 1000u);
    recording.sample_rate = 0;
    EXPECT_EQ(dictation::audio_duration_ms(recording), 0u);
}

}  // namespace
}  // namespace tovi::test

namespace tovi::test {
namespace {

using namespace std::chrono_literals;

TEST(DictationScenario, HoldSpeakReleaseTypesIntoTheEditorAndGivesTheClipboardBack)
{
    FakeService service;
    service.script("/api/voice/asr/v2", {Reply::json(200, answer("hello world"))});
    DictationFixture f;
    ASSERT_TRUE(f.use_real_pipeline(service.base_url()));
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
}  // namespace tovi::test

namespace tovi::test {
namespace {

using namespace std::chrono_literals;

TEST(DictationScenario, AModifierHeldAtTheEndDoesNotTurnThePasteIntoAnotherChord)
{
    struct Case {
        std::string_view name;
        std::uint32_t held;
    };
    Case const cases[] = {
        {"Left Alt, mid Alt+Tab", os::vk::left_menu},
        {"Right Shift", os::vk::right_shift},
        {"Left Windows key", os::vk::left_win},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service;
        service.script("/api/voice/asr/v2", {Reply::json(200, answer("hello world"))});
        DictationFixture f;
        ASSERT_TRUE(f.use_real_pipeline(service.base_url()));
        f.shell.page("main").listen("pipeline-complete", [](auto const&) {});

        f.desk.input().key_down(c.held);  // held through the whole dictation
        f.dictate(1000ms, 800ms);
        ASSERT_TRUE(
            f.advance_until([&] { return !f.main_events("pipeline-complete").empty(); }, "the dictation's end"));
        EXPECT_EQ(f.target->text(), "hello world");
        EXPECT_EQ(f.main_events("pipeline-complete").back().value("action", ""), "pasted");
    }
}

TEST(DictationScenario, AccountCallsStuckOnAHangingServiceDoNotHoldBackTheUpload)
{
    FakeService hanging;
    hanging.script("/api/my-info", {Reply::hang()});
    FakeService service;
    service.script("/api/voice/asr/v2", {Reply::json(200, answer("hello world"))});
    DictationFixture f;
    ASSERT_TRUE(f.use_real_pipeline(service.base_url()));
    std::vector<framework::ReplyId> calls;
    for (int call = 0; call < 4; ++call)  // more than the program has shared workers
        calls.push_back(f.shell.page("main").invoke_later("get_user_info", {{"apiUrl", hanging.base_url()}}));
    ASSERT_TRUE(hanging.wait_for_requests(2)) << "the calls are stuck at the service";

    f.dictate(1000ms, 800ms);
    ASSERT_TRUE(f.advance_until([&] { return service.requests().size() == 1; }, "the upload at the service"));
    f.shell.run();
    for (auto const call : calls)
        EXPECT_FALSE(f.shell.page("main").answer(call)) << "the upload waited until an account call gave up";
    ASSERT_TRUE(f.advance_until([&] { return f.target->text() == "hello world"; }, "the text in the editor"));
    // The stuck calls end (their service goes away) and are answered before the program ends.
    hanging.stop();
    EXPECT_TRUE(f.wait_until(
        [&] {
            return std::ranges::all_of(calls, [&](auto call) { return f.shell.page("main").answer(call).has_value(); });
        },
        "the account calls' answers"));
}

TEST(DictationScenario, ASecondDictationRightAfterAPasteKeepsTheUsersClipboard)
{
    FakeService service;
    service.script("/api/voice/asr/v2", {Reply::json(200, answer("one")), Reply::json(200, answer(" two"))});
    DictationFixture f;
    ASSERT_TRUE(f.use_real_pipeline(service.base_url()));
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
}  // namespace tovi::test

namespace tovi::test {
namespace {

using namespace std::chrono_literals;

bool ends_soon(std::future<void>& task) { return task.wait_for(5s) == std::future_status::ready; }

std::ptrdiff_t line_of(log::test::LogCapture const& log, std::string_view fragment)
{
    auto const lines = log.lines();
    auto const found =
        std::ranges::find_if(lines, [&](auto const& line) { return line.find(fragment) != std::string::npos; });
    return found == lines.end() ? -1 : found - lines.begin();
}

TEST(PipelineLimit, AStalledUploadIsDroppedAfterNinetySeconds)
{
    ManualClock program_clock;
    ManualClock service_clock;  // stands still, so the upload's own 30 s limits never run out
    PipelineRun dictation({.clock = &program_clock, .service_clock = &service_clock});
    auto& shell = dictation.shell;
    dictation.service.script("/api/voice/asr/v2", {Reply::hang()});

    auto task = dictation.start(Editability::Assumed);
    ASSERT_TRUE(dictation.service.wait_for_requests(1));
    program_clock.advance(89s);
    EXPECT_EQ(task.wait_for(50ms), std::future_status::timeout) << "ended before the limit";
    program_clock.advance(1s);
    ASSERT_TRUE(ends_soon(task));
    shell.run();

    auto const shown = shell.received("result", "result-show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value("text", ""), "server.error_generic");
    EXPECT_EQ(shell.received("main", "recording-error"), std::vector<OrderedJson>{"Pipeline timeout (90s)"});
    EXPECT_TRUE(shell.received("main", "asr-retry").empty()) << "nothing of the upload happens after the limit";
    EXPECT_EQ(dictation.completion().value("text", ""), "Pipeline timeout (90s)");
    EXPECT_FALSE(shell.state().is_processing);
    EXPECT_EQ(dictation.editor->text(), "Dear team, ");

    auto const& log = shell.log;
    auto const cleared = line_of(log, "[Pipeline] is_processing = false");
    auto const critical = line_of(log, "[Pipeline] CRITICAL: pipeline timed out after 90s!");
    ASSERT_GE(cleared, 0);
    EXPECT_GT(critical, cleared) << "the flag is cleared before anything is shown";
    EXPECT_TRUE(session_end_is_last(log));
}

TEST(PipelineLimit, AStalledServiceIsEndedByTheAttemptLimitsWellBeforeIt)
{
    ManualClock clock;
    PipelineRun dictation({.clock = &clock});
    auto& shell = dictation.shell;
    dictation.service.script("/api/voice/asr/v2", {Reply::hang()});

    auto task = dictation.start(Editability::Assumed);
    ASSERT_TRUE(dictation.service.wait_for_requests(1));
    clock.advance(30s);
    // The 500 ms pause, then the second attempt.
    for (int step = 0; step < 20 && !dictation.service.wait_for_requests(2, 20ms); ++step)
        clock.advance(100ms);
    ASSERT_TRUE(dictation.service.wait_for_requests(2));
    clock.advance(30s);
    ASSERT_TRUE(ends_soon(task));
    shell.run();

    auto const errors = shell.received("main", "recording-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].get<std::string>().starts_with("HTTP request failed [attempt 2/2]")) << errors[0].dump();
    EXPECT_EQ(shell.received("result", "result-show").back().value("text", ""), "server.network_error");
    EXPECT_FALSE(shell.log.logged("pipeline timed out"));
    EXPECT_FALSE(shell.state().is_processing);
}

}  // namespace
}  // namespace tovi::test
