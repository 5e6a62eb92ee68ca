#include "framework/plugins/dialog.h"
#include "framework/save_dialog_record.h"
#include "lib/command_registry.h"
#include "lib/testing/shell_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tovi {
namespace {

using framework::Json;
using framework::OrderedJson;
using test::ShellFixture;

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

// The commands the web UI may call, with how each runs: a misspelt or missing name, or a command that
// blocks the main thread when it should run as a task, fails here.
TEST(CommandRegistry, KnowsExactlyTheWebUisCommandsAndHowEachRuns)
{
    using commands::CommandKind;
    std::map<std::string_view, CommandKind> const expected{
        {"add_hotword", CommandKind::Async},
        {"can_paste_to_focused", CommandKind::Sync},
        {"cancel_current_recording", CommandKind::Sync},
        {"cancel_handsfree_recording", CommandKind::Sync},
        {"check_accessibility_granted", CommandKind::Fixed},
        {"check_app_location_cmd", CommandKind::Sync},
        {"check_auth_status", CommandKind::Async},
        {"check_focus_before_paste", CommandKind::Sync},
        {"check_microphone_granted", CommandKind::Sync},
        {"cleanup_all_app_data_cmd", CommandKind::Sync},
        {"clear_hotwords", CommandKind::Async},
        {"clear_pending_result", CommandKind::Sync},
        {"clear_processing", CommandKind::Sync},
        {"delete_hotword", CommandKind::Async},
        {"dismiss_feature_tip", CommandKind::Sync},
        {"dismiss_login_prompt", CommandKind::Sync},
        {"fit_result_window", CommandKind::Sync},
        {"frontend_hands_free_toggle", CommandKind::Sync},
        {"frontend_hotkey_cancelled", CommandKind::Sync},
        {"frontend_hotkey_pressed", CommandKind::Sync},
        {"frontend_hotkey_pressed_with_selection", CommandKind::Sync},
        {"frontend_hotkey_released", CommandKind::Sync},
        {"frontend_short_tap_discard", CommandKind::Sync},
        {"get_api_base_url_cmd", CommandKind::Sync},
        {"get_app_version", CommandKind::Sync},
        {"get_audio_format", CommandKind::Sync},
        {"get_auth_ticket", CommandKind::Async},
        {"get_debug_log_path", CommandKind::Sync},
        {"get_debug_mode", CommandKind::Sync},
        {"get_hotkey_config", CommandKind::Sync},
        {"get_last_recording_ogg", CommandKind::Sync},
        {"get_last_recording_wav", CommandKind::Sync},
        {"get_mute_other_audio", CommandKind::Sync},
        {"get_opus_bitrate", CommandKind::Sync},
        {"get_pending_result", CommandKind::Sync},
        {"get_pre_recorded_selected_text", CommandKind::Sync},
        {"get_result_content_if_visible", CommandKind::Sync},
        {"get_selected_text", CommandKind::Sync},
        {"get_session_log", CommandKind::Sync},
        {"get_tovi_setting", CommandKind::Async},
        {"get_trigger_key", CommandKind::Sync},
        {"get_trigger_key_display_name", CommandKind::Sync},
        {"get_user_info", CommandKind::Async},
        {"greet", CommandKind::Sync},
        {"hide_result_window", CommandKind::Sync},
        {"hide_toast_window", CommandKind::Sync},
        {"is_autostart_launch", CommandKind::Sync},
        {"is_hotkey_enabled", CommandKind::Sync},
        {"is_recording", CommandKind::Sync},
        {"list_audio_input_devices", CommandKind::Sync},
        {"list_hotwords", CommandKind::Async},
        {"log_from_frontend", CommandKind::Sync},
        {"logout", CommandKind::Async},
        {"manual_auth", CommandKind::Async},
        {"mark_update_pending", CommandKind::Sync},
        {"notify_result_window_hidden", CommandKind::Sync},
        {"play_last_recording", CommandKind::Sync},
        {"report_event", CommandKind::Async},
        {"request_accessibility_permission", CommandKind::Fixed},
        {"request_microphone_permission", CommandKind::Sync},
        {"send_to_asr_v2", CommandKind::Async},
        {"set_api_base_url", CommandKind::Sync},
        {"set_app_language", CommandKind::Sync},
        {"set_audio_format", CommandKind::Sync},
        {"set_audio_input_device", CommandKind::Sync},
        {"set_auth_sid", CommandKind::Sync},
        {"set_debug_mode", CommandKind::Sync},
        {"set_hotkey_config", CommandKind::Sync},
        {"set_hotkey_enabled", CommandKind::Sync},
        {"set_mute_other_audio", CommandKind::Sync},
        {"set_onboarding_mode", CommandKind::Sync},
        {"set_opus_bitrate", CommandKind::Sync},
        {"set_trigger_key", CommandKind::Sync},
        {"show_feature_tip_cmd", CommandKind::Sync},
        {"show_main_window", CommandKind::Sync},
        {"show_result_window", CommandKind::Sync},
        {"simulate_paste", CommandKind::Sync},
        {"start_mic_test", CommandKind::Sync},
        {"start_recording", CommandKind::Sync},
        {"stop_mic_test", CommandKind::Sync},
        {"stop_recording", CommandKind::Sync},
        {"type_text", CommandKind::Sync},
        {"update_hotword", CommandKind::Async},
        {"update_tovi_setting", CommandKind::Async},
        {"write_text_file", CommandKind::Sync},
    };
    std::map<std::string_view, CommandKind> actual;
    for (auto const& entry : command_table())
        actual.emplace(entry.name, entry.kind);
    EXPECT_EQ(actual, expected);
}

// Each command that needs arguments names its first key exactly as the web UI sends it.
TEST(CommandRegistry, EveryCommandReadsItsFirstArgumentByItsKey)
{
    ShellFixture shell;
    std::pair<std::string_view, std::string_view> const first_keys[] = {
        {"add_hotword", "apiUrl"},
        {"check_auth_status", "apiUrl"},
        {"check_focus_before_paste", "checkUiAutomation"},
        {"clear_hotwords", "apiUrl"},
        {"delete_hotword", "apiUrl"},
        {"fit_result_window", "contentHeight"},
        {"frontend_hotkey_pressed_with_selection", "selectedText"},
        {"get_auth_ticket", "apiUrl"},
        {"get_tovi_setting", "apiUrl"},
        {"get_user_info", "apiUrl"},
        {"greet", "name"},
        {"list_hotwords", "apiUrl"},
        {"log_from_frontend", "message"},
        {"logout", "apiUrl"},
        {"manual_auth", "apiUrl"},
        {"report_event", "apiUrl"},
        {"send_to_asr_v2", "apiUrl"},
        {"set_api_base_url", "url"},
        {"set_app_language", "lang"},
        {"set_audio_format", "format"},
        {"set_audio_input_device", "deviceName"},
        {"set_debug_mode", "enabled"},
        {"set_hotkey_config", "key"},
        {"set_hotkey_enabled", "enabled"},
        {"set_mute_other_audio", "enabled"},
        {"set_onboarding_mode", "enabled"},
        {"set_opus_bitrate", "bitrate"},
        {"set_trigger_key", "key"},
        {"show_feature_tip_cmd", "tipType"},
        {"show_result_window", "text"},
        {"simulate_paste", "text"},
        {"type_text", "text"},
        {"update_hotword", "apiUrl"},
        {"update_tovi_setting", "apiUrl"},
        {"write_text_file", "path"},
    };
    for (auto const& [command, key] : first_keys) {
        SCOPED_TRACE(command);
        EXPECT_EQ(shell.invoke("main", std::string(command), Json::object()),
                  rejected(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                                       command, command, key)));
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
        {"argument error",
         "set_debug_mode",
         {{"enabled", "yes"}},
         rejected(
             "invalid args `enabled` for command `set_debug_mode`: invalid type: string \"yes\", expected a boolean")},
        {"body error",
         "set_opus_bitrate",
         {{"bitrate", 5999}},
         rejected("Invalid bitrate: 5999. Must be between 6000 and 510000 bps")},
        {"negative value is the body's error too",
         "set_opus_bitrate",
         {{"bitrate", -1}},
         rejected("Invalid bitrate: -1. Must be between 6000 and 510000 bps")},
        {"object answer", "get_hotkey_config", Json::object(),
         ok(OrderedJson::parse(R"({"display_name":"Right Alt","is_legacy":true,"key":"Right Alt","modifiers":[]})"))},
        {"async argument error arrives from the task",
         "send_to_asr_v2",
         {{"apiUrl", "https://x.example"}},
         rejected("invalid args `selectedText` for command `send_to_asr_v2`: command send_to_asr_v2 missing required "
                  "key selectedText")},
        {"async body error",
         "send_to_asr_v2",
         {{"apiUrl", "https://x.example"}, {"selectedText", ""}},
         rejected("No recording available")},
        {"negative u64",
         "report_event",
         {{"apiUrl", "x"}, {"eventName", "e"}, {"text", ""}, {"projectName", "p"}, {"tid", "t"}, {"timestamp", -1}},
         rejected("invalid args `timestamp` for command `report_event`: invalid value: integer `-1`, expected u64")},
        {"fraction for u32",
         "report_event",
         {{"apiUrl", "x"},
          {"eventName", "e"},
          {"text", ""},
          {"projectName", "p"},
          {"tid", "t"},
          {"timestamp", 1},
          {"value", 1.5}},
         rejected("invalid args `value` for command `report_event`: invalid type: floating point `1.5`, expected u32")},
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

TEST(CommandRegistry, WriteTextFileOnlyWhereTheUserChoseInTheSaveDialog)
{
    ShellFixture shell;
    auto const path = shell.desktop.root() / "words.txt";
    auto const sibling = shell.desktop.root() / "other.txt";
    auto const write = [&](std::filesystem::path const& target) {
        return shell.invoke("main", "write_text_file", {{"path", target.string()}, {"content", "a\nb"}});
    };
    EXPECT_EQ(write(path),
              rejected(fmt::format("Refusing to write {}: the file was not chosen in a save dialog", path.string())));
    EXPECT_FALSE(std::filesystem::exists(path));

    // The dialog plugin as the export calls it; the user picks the file.
    auto* dialogs = shell.app().plugin<framework::plugins::DialogPlugin>();
    ASSERT_NE(dialogs, nullptr);
    std::optional<OrderedJson> answer;
    shell.host().script_dialog(framework::DialogAnswer{true, {(path.parent_path() / "." / "words.txt").string()}});
    dialogs->invoke("save", {shell.app(),
                             "main",
                             "plugin:dialog|save",
                             {{"options", {{"defaultPath", "hotwords.txt"}}}},
                             framework::Responder{[&](OrderedJson envelope) { answer = std::move(envelope); }},
                             std::nullopt});
    shell.run();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ok"], true);

    EXPECT_EQ(write(path), ok(nullptr));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(write(sibling), rejected(fmt::format("Refusing to write {}: the file was not chosen in a save dialog",
                                                   sibling.string())));
    EXPECT_FALSE(std::filesystem::exists(sibling));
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
        EXPECT_TRUE(shell.log.lines_containing("[App] Auth SID").back().ends_with(c.log));
    }
    EXPECT_TRUE(shell.log.never_logged("s-123"));
    EXPECT_TRUE(shell.log.never_logged("u-9"));
}

}  // namespace
}  // namespace tovi
