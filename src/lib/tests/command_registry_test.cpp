#include "framework/save_dialog_record.h"
#include "lib/command_registry.h"
#include "lib/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tovi {
namespace {

using framework::Json;
using framework::OrderedJson;
using testing::ShellFixture;

OrderedJson ok(OrderedJson value) { return {{"ok", true}, {"value", std::move(value)}}; }
OrderedJson rejected(std::string text) { return {{"ok", false}, {"error", std::move(text)}}; }

TEST(CommandRegistry, EveryNameOnceAndNamedAsThePagesCallThem)
{
    std::set<std::string_view> names;
    for (auto const& entry : command_table()) {
        EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
        EXPECT_EQ(entry.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789"), std::string_view::npos)
            << entry.name;
    }
}

TEST(CommandRegistry, RoutesByExactNameAndAnswersInOneEnvelope)
{
    ShellFixture shell;
    struct Case {
        std::string name, command;
        Json args;
        OrderedJson answer;
    };
    Case const cases[] = {
        {"trailing blank", "get_app_version ", Json::object(), rejected("Command get_app_version  not found")},
        {"camel case", "getAppVersion", Json::object(), rejected("Command getAppVersion not found")},
        {"capitals", "Get_App_Version", Json::object(), rejected("Command Get_App_Version not found")},
        {"sync", "get_app_version", Json::object(), ok("0.1.20")},
        {"fixed, whatever the payload", "check_accessibility_granted", Json::parse("[1]"), ok(true)},
        {"argument error", "set_debug_mode", {{"enabled", "yes"}},
         rejected("invalid args `enabled` for command `set_debug_mode`: invalid type: string \"yes\", expected a boolean")},
        {"body error", "set_opus_bitrate", {{"bitrate", 5999}},
         rejected("Invalid bitrate: 5999. Must be between 6000 and 510000 bps")},
        {"object answer", "get_hotkey_config", Json::object(),
         ok(OrderedJson::parse(R"({"display_name":"Right Alt","is_legacy":true,"key":"Right Alt","modifiers":[]})"))},
        {"async argument error arrives from the task", "send_to_asr_v2", {{"apiUrl", "https://x.example"}},
         rejected("invalid args `selectedText` for command `send_to_asr_v2`: command send_to_asr_v2 missing required key selectedText")},
        {"async body error", "send_to_asr_v2", {{"apiUrl", "https://x.example"}, {"selectedText", ""}},
         rejected("No recording available")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell.invoke("main", c.command, c.args), c.answer);
    }
}

TEST(CommandRegistry, PoisonedStateAnswersTheLockError)
{
    ShellFixture shell;
    shell.state().mute_other_audio.poison();
    EXPECT_EQ(shell.invoke("main", "set_mute_other_audio", {{"enabled", false}}),
              rejected("poisoned lock: another task failed inside"));
    shell.state().mute_other_audio.clear_poison();
}

TEST(CommandRegistry, WriteTextFileOnlyWhereTheUserChose)
{
    ShellFixture shell;
    auto const path = shell.desktop.root() / "words.txt";
    Json const args{{"path", path.string()}, {"content", "a\nb"}};
    auto const refused = shell.invoke("main", "write_text_file", args);
    EXPECT_EQ(refused.value("ok", true), false);
    EXPECT_FALSE(std::filesystem::exists(path));

    shell.app().state<framework::SaveDialogRecord>()->remember(path.parent_path() / "." / "words.txt");
    EXPECT_EQ(shell.invoke("main", "write_text_file", args), ok(nullptr));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(SetAuthSid, StoresClearsAndNeverLogsTheIds)
{
    ShellFixture shell;
    struct Case {
        Json args;
        std::optional<std::string> sid, uid;
        std::string log;
    };
    Case const cases[] = {
        {{{"sid", "s-123"}, {"uid", "u-9"}}, "s-123", "u-9", "[App] Auth SID set to: present, UID set to: present"},
        {{{"sid", ""}, {"uid", "u-9"}}, std::nullopt, "u-9", "[App] Auth SID set to: none, UID set to: present"},
        {{{"sid", nullptr}}, std::nullopt, std::nullopt, "[App] Auth SID set to: none, UID set to: none"},
        {Json::object(), std::nullopt, std::nullopt, "[App] Auth SID set to: none, UID set to: none"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(shell.invoke("main", "set_auth_sid", c.args), ok(nullptr));
        EXPECT_EQ(**shell.state().sid.lock(), c.sid);
        EXPECT_EQ(**shell.state().uid.lock(), c.uid);
        EXPECT_TRUE(shell.log.lines().back().ends_with(c.log));
    }
    EXPECT_TRUE(shell.log.never_logged("s-123"));
    EXPECT_TRUE(shell.log.never_logged("u-9"));
}

}  // namespace
}  // namespace tovi
