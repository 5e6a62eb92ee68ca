#include "lib/command_registry.h"

#include "api/account.h"
#include "api/auth.h"
#include "api/event_report.h"
#include "api/hotwords.h"
#include "api/polish_settings.h"
#include "audio/mic_test.h"
#include "audio/playback.h"
#include "audio/stream_setup.h"
#include "dictation/dictation.h"
#include "focus/focus_check.h"
#include "focus/selection_probe.h"
#include "focus/selection_reader.h"
#include "framework/save_dialog_record.h"
#include "hook/hotkey_commands.h"
#include "lib/interface_commands.h"
#include "lib/login_prompt.h"
#include "lib/main_window.h"
#include "lib/result_window.h"
#include "lib/service_wiring.h"
#include "lib/settings_commands.h"
#include "lib/toast_window.h"
#include "lib/tray.h"
#include "log/debug_log.h"
#include "platform/windows/paste.h"
#include "platform/windows/typing.h"

#include <fmt/format.h>

namespace tovi {
namespace {

using commands::Arg;
using commands::fixed_true;
using Ctx = CommandContext;

template <auto Body, class... Args>
constexpr auto sync(std::string_view name)
{
    return commands::sync<Ctx, Body, Args...>(name);
}

// Events from the core's modules go to every window.
auto emitter(framework::AppHandle const& app)
{
    return [app](std::string_view event, nlohmann::ordered_json payload) {
        (void)app.emit(std::string(event), std::move(payload));
    };
}

// Failures of the lower modules reach the page as their text.
std::expected<void, std::string> error_text(std::expected<void, Error> const& result)
{
    if (!result)
        return std::unexpected(result.error().text());
    return {};
}

// Service requests end when the program does.
CancelToken cancel(Ctx& c) { return c.platform.executor.shutdown_token(); }
// The session of AppState, for the requests that carry its cookie.
api::SessionIds session(Ctx& c) { return dictation::session_ids(c.state); }

using Text = std::string;
using Texts = std::vector<std::string>;

// NOTE: the bit rate is read as a signed 32-bit number, so that -1 gets the command's own range
// text; the setting itself stays unsigned.
constexpr commands::CommandEntry<Ctx> entries[] = {
    fixed_true<Ctx>("check_accessibility_granted"),
    fixed_true<Ctx>("request_accessibility_permission"),

    // Settings and state.
    sync<[](Ctx& c) { return get_debug_mode(c.state); }>("get_debug_mode"),
    sync<[](Ctx& c, bool enabled) { return set_debug_mode(c.state, enabled); }, Arg<bool, "enabled">>("set_debug_mode"),
    sync<[](Ctx& c) { return get_audio_format(c.state); }>("get_audio_format"),
    sync<[](Ctx& c, Text format) { return set_audio_format(c.state, format); }, Arg<Text, "format">>(
        "set_audio_format"),
    sync<[](Ctx& c) { return get_opus_bitrate(c.state); }>("get_opus_bitrate"),
    sync<[](Ctx& c, std::int32_t bitrate) { return set_opus_bitrate(c.state, bitrate); }, Arg<std::int32_t, "bitrate">>(
        "set_opus_bitrate"),
    sync<[](Ctx& c) { return get_api_base_url_cmd(c.state); }>("get_api_base_url_cmd"),
    sync<[](Ctx& c, Text url) { return set_api_base_url(c.state, std::move(url)); }, Arg<Text, "url">>(
        "set_api_base_url"),
    sync<[](Ctx& c) { return get_mute_other_audio(c.state); }>("get_mute_other_audio"),
    sync<[](Ctx& c, bool enabled) { return set_mute_other_audio(c.state, enabled); }, Arg<bool, "enabled">>(
        "set_mute_other_audio"),
    sync<[](Ctx& c) { show_main_window(c.app); }>("show_main_window"),
    sync<[](Ctx& c) { return mark_update_pending(c.platform.os.known_folders()); }>("mark_update_pending"),
    sync<[](Ctx& c, Text lang) { set_app_language(c.app, lang); }, Arg<Text, "lang">>("set_app_language"),

    // Debug log.
    sync<[](Ctx&) { return log::get_session_log(); }>("get_session_log"),
    sync<[](Ctx&) { return log::get_debug_log_path(); }>("get_debug_log_path"),

    // Windows.
    sync<[](Ctx& c) { hide_toast_window(c.app); }>("hide_toast_window"),
    sync<[](Ctx& c, Text text, Text language) { return show_result_window(c.app, c.state, text, language); },
         Arg<Text, "text">, Arg<Text, "language">>("show_result_window"),
    sync<[](Ctx& c) { return get_pending_result(c.state); }>("get_pending_result"),
    sync<[](Ctx& c) { clear_pending_result(c.state); }>("clear_pending_result"),
    sync<[](Ctx& c, double height) { return fit_result_window(c.app, height); }, Arg<double, "contentHeight">>(
        "fit_result_window"),
    sync<[](Ctx& c) { return hide_result_window(c.app, c.platform.clock); }>("hide_result_window"),
    sync<[](Ctx& c) { notify_result_window_hidden(c.platform.clock); }>("notify_result_window_hidden"),
    sync<[](Ctx& c) { return get_result_content_if_visible(c.app, c.state); }>("get_result_content_if_visible"),
    sync<[](Ctx& c) { dismiss_login_prompt(c.app, c.state); }>("dismiss_login_prompt"),
    sync<[](Ctx& c, Text tip) { show_feature_tip_cmd(c.app, tip); }, Arg<Text, "tipType">>("show_feature_tip_cmd"),
    sync<[](Ctx& c) { dismiss_feature_tip(c.app); }>("dismiss_feature_tip"),

    // Audio.
    sync<[](Ctx& c) { return audio::list_audio_input_devices(c.platform.os.audio_engine()); }>(
        "list_audio_input_devices"),
    sync<[](Ctx&, Text name) { audio::set_audio_input_device(name); }, Arg<Text, "deviceName">>(
        "set_audio_input_device"),
    sync<[](Ctx& c) { return audio::get_last_recording_ogg(c.state.last_recording); }>("get_last_recording_ogg"),
    sync<[](Ctx& c) { return audio::get_last_recording_wav(c.state.last_recording); }>("get_last_recording_wav"),
    sync<[](Ctx& c) {
        return audio::play_last_recording(c.state.last_recording, background_threads(c.app),
                                          c.platform.os.audio_engine());
    }>("play_last_recording"),
    sync<[](Ctx& c) {
        return audio::start_mic_test(c.state.mic_test_stop, background_threads(c.app), c.platform.os.audio_engine(),
                                     emitter(c.app), c.platform.clock);
    }>("start_mic_test"),
    sync<[](Ctx& c) { return audio::stop_mic_test(c.state.mic_test_stop); }>("stop_mic_test"),

    // Hotkey.
    sync<[](Ctx&) { return hook::get_trigger_key(); }>("get_trigger_key"),
    sync<[](Ctx&) { return hook::get_trigger_key_display_name(); }>("get_trigger_key_display_name"),
    sync<[](Ctx& c, Text key) { return hook::set_trigger_key(key, emitter(c.app)); }, Arg<Text, "key">>(
        "set_trigger_key"),
    sync<[](Ctx&) { return hook::get_hotkey_config(); }>("get_hotkey_config"),
    sync<[](Ctx& c, Text key, Texts modifiers) { hook::set_hotkey_config(key, modifiers, emitter(c.app)); },
         Arg<Text, "key">, Arg<Texts, "modifiers">>("set_hotkey_config"),
    sync<[](Ctx&, bool enabled) { hook::set_hotkey_enabled(enabled); }, Arg<bool, "enabled">>("set_hotkey_enabled"),
    sync<[](Ctx&) { return hook::is_hotkey_enabled(); }>("is_hotkey_enabled"),

    // The focused application.
    sync<[](Ctx& c) { return focus::get_selected_text(c.platform.os, c.platform.clock); }>("get_selected_text"),
    sync<[](Ctx&) { return focus::get_pre_recorded_selected_text(); }>("get_pre_recorded_selected_text"),
    sync<[](Ctx& c, bool check_ui_automation) {
        return focus::to_json(focus::check_focus_before_paste(c.platform.os, c.platform.clock, check_ui_automation));
    },
         Arg<bool, "checkUiAutomation">>("check_focus_before_paste"),
    sync<[](Ctx& c, Text text) { return error_text(platform::simulate_paste(c.platform.os, c.platform.clock, text)); },
         Arg<Text, "text">>("simulate_paste"),
    sync<[](Ctx& c, Text text) { return error_text(platform::type_text(c.platform.os, c.platform.clock, text)); },
         Arg<Text, "text">>("type_text"),

    // The service.
    sync<[](Ctx& c, std::optional<Text> sid, std::optional<Text> uid) { return set_auth_sid(c.state, sid, uid); },
         Arg<std::optional<Text>, "sid">, Arg<std::optional<Text>, "uid">>("set_auth_sid"),
    commands::async<Ctx,
                    [](Ctx& c, Text api_url, Text selected) {
                        return send_to_asr_v2(c.dictation, c.platform.executor, c.app, c.state, api_url, selected);
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "selectedText">>("send_to_asr_v2"),

    // Dictation session.
    sync<[](Ctx& c) { return c.dictation.is_recording(); }>("is_recording"),
    sync<[](Ctx& c, Text selected, bool editable) {
        c.dictation.frontend_hotkey_pressed_with_selection(selected, editable);
    },
         Arg<Text, "selectedText">, Arg<bool, "isEditable">>("frontend_hotkey_pressed_with_selection"),
    sync<[](Ctx& c) { c.dictation.frontend_hotkey_pressed(); }>("frontend_hotkey_pressed"),
    sync<[](Ctx& c) { c.dictation.frontend_hotkey_released(); }>("frontend_hotkey_released"),
    sync<[](Ctx& c) { c.dictation.frontend_hotkey_cancelled(); }>("frontend_hotkey_cancelled"),
    sync<[](Ctx& c) { c.dictation.frontend_hands_free_toggle(); }>("frontend_hands_free_toggle"),
    sync<[](Ctx& c) { c.dictation.frontend_short_tap_discard(); }>("frontend_short_tap_discard"),
    sync<[](Ctx& c) { c.dictation.cancel_current_recording(); }>("cancel_current_recording"),
    sync<[](Ctx& c) { c.dictation.cancel_handsfree_recording(); }>("cancel_handsfree_recording"),
    sync<[](Ctx& c) { return c.dictation.start_recording(); }>("start_recording"),
    sync<[](Ctx& c) { return c.dictation.stop_recording(); }>("stop_recording"),

    // Sign-in, account, polish settings, custom dictionary, usage events: one request each, as tasks.
    commands::async<Ctx, [](Ctx& c, Text url) { return api::get_auth_ticket(c.platform.http, url, cancel(c)); },
                    Arg<Text, "apiUrl">>("get_auth_ticket"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, Text id, Text secret) {
                        return api::check_auth_status(c.platform.http, url, id, secret, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "ticketId">, Arg<Text, "ticketSecret">>("check_auth_status"),
    commands::async<
        Ctx, [](Ctx& c, Text url, Text payload) { return api::manual_auth(c.platform.http, url, payload, cancel(c)); },
        Arg<Text, "apiUrl">, Arg<Text, "encryptedPayload">>("manual_auth"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, std::optional<Text> uid, std::optional<Text> sid) {
                        return api::get_user_info(c.platform.http, url, {uid, sid}, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<std::optional<Text>, "uid">, Arg<std::optional<Text>, "sid">>(
        "get_user_info"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, std::optional<Text> uid, std::optional<Text> sid) {
                        return api::logout(c.platform.http, url, {uid, sid}, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<std::optional<Text>, "uid">, Arg<std::optional<Text>, "sid">>("logout"),
    commands::async<Ctx,
                    [](Ctx& c, Text url) { return api::get_tovi_setting(c.platform.http, session(c), url, cancel(c)); },
                    Arg<Text, "apiUrl">>("get_tovi_setting"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, std::optional<Text> polish_mode, std::optional<bool> enable_search) {
                        return api::update_tovi_setting(c.platform.http, session(c), url, polish_mode, enable_search,
                                                        cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<std::optional<Text>, "polishMode">,
                    Arg<std::optional<bool>, "enableSearch">>("update_tovi_setting"),
    commands::async<Ctx,
                    [](Ctx& c, Text url) { return api::list_hotwords(c.platform.http, session(c), url, cancel(c)); },
                    Arg<Text, "apiUrl">>("list_hotwords"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, Text word) {
                        return api::add_hotword(c.platform.http, session(c), url, word, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "word">>("add_hotword"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, Text id, Text word) {
                        return api::update_hotword(c.platform.http, session(c), url, id, word, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "hotwordId">, Arg<Text, "word">>("update_hotword"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, Text id) {
                        return api::delete_hotword(c.platform.http, session(c), url, id, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "hotwordId">>("delete_hotword"),
    commands::async<Ctx,
                    [](Ctx& c, Text url) { return api::clear_hotwords(c.platform.http, session(c), url, cancel(c)); },
                    Arg<Text, "apiUrl">>("clear_hotwords"),
    commands::async<Ctx,
                    [](Ctx& c, Text url, Text event_name, Text text, Text project, std::optional<Text> user_id,
                       std::optional<Text> sid, Text tid, std::uint64_t timestamp, std::uint32_t value, Text extra) {
                        return api::report_event(
                            c.platform.http, url,
                            {event_name, text, project, user_id, sid, tid, timestamp, value, extra}, cancel(c));
                    },
                    Arg<Text, "apiUrl">, Arg<Text, "eventName">, Arg<Text, "text">, Arg<Text, "projectName">,
                    Arg<std::optional<Text>, "userId">, Arg<std::optional<Text>, "sid">, Arg<Text, "tid">,
                    Arg<std::uint64_t, "timestamp">, Arg<std::uint32_t, "value">, Arg<Text, "extra">>("report_event"),

    // Answered by the command interface itself.
    sync<[](Ctx&) { return can_paste_to_focused(); }>("can_paste_to_focused"),
    sync<[](Ctx&) { return check_app_location_cmd(); }>("check_app_location_cmd"),
    sync<[](Ctx&) { return check_microphone_granted(); }>("check_microphone_granted"),
    sync<[](Ctx&) { return cleanup_all_app_data_cmd(); }>("cleanup_all_app_data_cmd"),
    sync<[](Ctx& c) { clear_processing(c.state); }>("clear_processing"),
    sync<[](Ctx&) { return get_app_version(); }>("get_app_version"),
    sync<[](Ctx&, Text name) { return greet(name); }, Arg<Text, "name">>("greet"),
    sync<[](Ctx&) { return is_autostart_launch(); }>("is_autostart_launch"),
    sync<[](Ctx&, Text message) { log_from_frontend(message); }, Arg<Text, "message">>("log_from_frontend"),
    sync<[](Ctx&) { request_microphone_permission(); }>("request_microphone_permission"),
    sync<[](Ctx& c, bool enabled) { set_onboarding_mode(c.state, enabled); }, Arg<bool, "enabled">>(
        "set_onboarding_mode"),
    sync<[](Ctx& c, Text path, Text content) {
        auto const record = c.app.state<framework::SaveDialogRecord>();
        return write_text_file(c.platform.os.file_system(), path, content, [&](std::filesystem::path const& target) {
            return record && record->was_chosen(target);
        });
    },
         Arg<Text, "path">, Arg<Text, "content">>("write_text_file"),
};

void answer(framework::Invoke& call, commands::Answer const& result)
{
    if (result)
        call.resolve(*result);
    else
        call.reject(result.error());
}

}  // namespace

std::span<commands::CommandEntry<CommandContext> const> command_table() { return entries; }

void invoke_handler(framework::Invoke call)
{
    auto const* entry = commands::find_command(command_table(), call.command);
    if (!entry) {
        call.reject(fmt::format("Command {} not found", call.command));
        return;
    }
    if (entry->kind == commands::CommandKind::Fixed) {
        call.resolve(true);
        return;
    }
    auto run = [entry](framework::Invoke& invoke) {
        CommandContext context{invoke.app, app_state(invoke.app), platform_of(invoke.app), dictation_of(invoke.app)};
        commands::Payload const payload = invoke.args;
        answer(invoke, entry->run(context, commands::Arguments(invoke.command, payload)));
    };
    if (entry->kind == commands::CommandKind::Sync) {
        run(call);
        return;
    }
    platform_of(call.app).executor.spawn(
        [run, call = std::make_shared<framework::Invoke>(std::move(call))] { run(*call); });
}

}  // namespace tovi
