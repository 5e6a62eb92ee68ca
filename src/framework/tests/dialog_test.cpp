#include "framework/plugins/dialog.h"
#include "framework/save_dialog_record.h"
#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::TestApp;

struct DialogTest : ::testing::Test {
    void SetUp() override
    {
        auto context = test::test_context();
        for (auto const* command : {"message", "ask", "confirm", "save", "open"})
            context.authority.allow(std::string("plugin:dialog|") + command, {{"*"}, std::nullopt});
        builder.plugin(std::make_unique<plugins::DialogPlugin>());
        builder.manage(record);
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    std::string invoke(std::string const& command, Json args, std::string const& window = "main")
    {
        auto const answer = test.page(window).invoke("plugin:dialog|" + command, std::move(args));
        return answer ? answer->dump() : "<no answer>";
    }
    std::shared_ptr<SaveDialogRecord> record = std::make_shared<SaveDialogRecord>();
    Builder builder;
    TestApp test;
};

TEST_F(DialogTest, EachDialogAnswersWhatTheUserChose)
{
    Json const question{{"message", "Found new version 0.2.0, update now?"},
                        {"title", "New Version Found"},
                        {"kind", "info"},
                        {"yesButtonLabel", "Download and Install"},
                        {"noButtonLabel", "Cancel"}};
    Json const save{
        {"options",
         {{"defaultPath", "hotwords.txt"}, {"filters", {{{"name", "Dictionary"}, {"extensions", {"txt"}}}}}}}};
    struct Case {
        std::string name, command;
        Json args;
        DialogAnswer user;
        std::string answer;
    };
    Case const cases[] = {
        {"message",
         "message",
         {{"message", "You are already on the latest version!"}, {"title", "Check for Updates"}},
         {true, {}},
         R"({"ok":true,"value":null})"},
        {"ask: yes", "ask", question, {true, {}}, R"({"ok":true,"value":true})"},
        {"ask: no", "ask", question, {false, {}}, R"({"ok":true,"value":false})"},
        {"confirm: OK",
         "confirm",
         {{"message", "Restart?"}, {"okButtonLabel", "Restart"}},
         {true, {}},
         R"({"ok":true,"value":true})"},
        {"confirm: cancel", "confirm", {{"message", "Restart?"}}, {false, {}}, R"({"ok":true,"value":false})"},
        {"save: chosen", "save", save, {true, {"/home/u/words.txt"}}, R"({"ok":true,"value":"/home/u/words.txt"})"},
        {"save: cancelled", "save", save, {}, R"({"ok":true,"value":null})"},
        {"open: one file",
         "open",
         {{"options", {{"filters", {{{"name", "Text"}, {"extensions", {"txt"}}}}}}}},
         {true, {"/home/u/in.txt"}},
         R"({"ok":true,"value":"/home/u/in.txt"})"},
        {"open: several",
         "open",
         {{"options", {{"multiple", true}}}},
         {true, {"/a.txt", "/b.txt"}},
         R"({"ok":true,"value":["/a.txt","/b.txt"]})"},
        {"open: cancelled", "open", {{"options", {{"directory", true}}}}, {}, R"({"ok":true,"value":null})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test.host->script_dialog(c.user);
        EXPECT_EQ(invoke(c.command, c.args, "result"), c.answer);
    }

    auto const& shown = test.host->shown_dialogs();
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].window, "result");
    auto const& asked = std::get<MessageDialog>(shown[1].request);
    EXPECT_EQ(asked.title, "New Version Found");
    EXPECT_EQ(asked.buttons, MessageDialog::Buttons::YesNo);
    EXPECT_EQ(asked.accept_label, "Download and Install");
    EXPECT_EQ(asked.reject_label, "Cancel");
    auto const& saved = std::get<FileDialog>(shown[5].request);
    EXPECT_EQ(saved.default_path, "hotwords.txt");
    ASSERT_EQ(saved.filters.size(), 1u);
    EXPECT_EQ(saved.filters[0].extensions, std::vector<std::string>{"txt"});
    EXPECT_TRUE(std::get<FileDialog>(shown[8].request).multiple);
    EXPECT_TRUE(std::get<FileDialog>(shown[9].request).directory);
}

TEST_F(DialogTest, AnswersLaterWhileTheLoopGoesOnAndDefaultsWhenTheWindowGoes)
{
    test.host->script_dialog(std::nullopt);
    auto& page = test.page("onboarding");
    auto const pending = page.invoke_later("plugin:dialog|ask", {{"message", "Leave?"}});
    test.host->run_until_idle();
    EXPECT_FALSE(page.answer(pending)) << "answered before the user closed the dialog";
    EXPECT_EQ(test.page("main").invoke("plugin:event|emit", {{"event", "tick"}})->dump(), R"({"ok":true,"value":null})")
        << "other calls are served while the dialog is open";
    ASSERT_TRUE(test.window("onboarding").destroy());
    test.host->run_until_idle();
    ASSERT_TRUE(page.answer(pending));
    EXPECT_EQ(page.answer(pending)->dump(), R"({"ok":true,"value":false})");

    test.host->script_dialog(std::nullopt);
    auto const save = test.page("main").invoke_later("plugin:dialog|save", {{"options", Json::object()}});
    test.host->run_until_idle();
    ASSERT_TRUE(test.window("main").destroy());
    test.host->run_until_idle();
    EXPECT_EQ(test.page("main").answer(save)->dump(), R"({"ok":true,"value":null})");
}

TEST_F(DialogTest, SavedPathsAreRememberedForWritingAndNothingElse)
{
    test.host->script_dialog(DialogAnswer{true, {"/tmp/export/hotwords.txt"}});
    invoke("save", {{"options", {{"defaultPath", "hotwords.txt"}}}});
    test.host->script_dialog(DialogAnswer{true, {"/tmp/export/opened.txt"}});
    invoke("open", Json::object());
    EXPECT_TRUE(record->was_chosen("/tmp/export/hotwords.txt"));
    EXPECT_TRUE(record->was_chosen("/tmp/export/./hotwords.txt"));
    EXPECT_FALSE(record->was_chosen("/tmp/export/other.txt"));
    EXPECT_FALSE(record->was_chosen("/tmp/export/opened.txt")) << "a file chosen for opening is not one to write";
}

TEST_F(DialogTest, MalformedArgumentsAreRefusedWithoutADialog)
{
    struct Case {
        std::string command;
        Json args;
        std::string error;
    };
    Case const cases[] = {
        {"message", Json::object(), "invalid args `message` for command `message`: missing required key message"},
        {"ask",
         {{"message", "?"}, {"kind", "question"}},
         "invalid args `kind` for command `ask`: expected one of info, warning, error"},
        {"confirm",
         {{"message", "?"}, {"cancelButtonLabel", 3}},
         "invalid args `cancelButtonLabel` for command `confirm`: expected a string"},
        {"save", {{"options", "hotwords.txt"}}, "invalid args `options` for command `save`: expected a map"},
        {"open",
         {{"options", {{"filters", {{{"name", "Text"}}}}}}},
         "invalid args `options` for command `open`: filters must be a list of {name, extensions}"},
        {"open",
         {{"options", {{"multiple", "yes"}}}},
         "invalid args `multiple` for command `open`: expected a boolean"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command + " " + c.args.dump());
        EXPECT_EQ(invoke(c.command, c.args), OrderedJson({{"ok", false}, {"error", c.error}}).dump());
    }
    EXPECT_TRUE(test.host->shown_dialogs().empty());
}

}  // namespace
}  // namespace tovi::framework
