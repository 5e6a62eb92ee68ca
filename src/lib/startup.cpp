#include "lib/startup.h"

#include "audio/mic_test.h"
#include "base/utf8.h"
#include "dictation/dictation.h"
#include "focus/focus_check.h"
#include "focus/uia_probe.h"
#include "framework/plugins/app_info.h"
#include "framework/plugins/autostart.h"
#include "framework/plugins/clipboard.h"
#include "framework/plugins/deep_link.h"
#include "framework/plugins/dialog.h"
#include "framework/plugins/http.h"
#include "framework/plugins/notification.h"
#include "framework/plugins/opener.h"
#include "framework/plugins/os_info.h"
#include "framework/plugins/process.h"
#include "framework/plugins/single_instance.h"
#include "framework/plugins/store.h"
#include "framework/plugins/updater.h"
#include "framework/plugins/webview.h"
#include "framework/plugins/window.h"
#include "framework/save_dialog_record.h"
#include "lib/alt_menu_guard.h"
#include "lib/app_context.h"
#include "lib/app_state.h"
#include "lib/command_registry.h"
#include "lib/fetch_http.h"
#include "lib/interface_commands.h"
#include "lib/launch_arguments.h"
#include "lib/login_prompt.h"
#include "lib/main_window.h"
#include "lib/result_window.h"
#include "lib/shell_surfaces.h"
#include "lib/shutdown.h"
#include "lib/stored_session.h"
#include "lib/toast_window.h"
#include "lib/tray.h"
#include "lib/updater_http.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tovi {
namespace {

using framework::AppHandle;

// Building the context reads the embedded permission catalogue and grants (recursive JSON parsing)
// into one large value. A thread's default stack is 1 MiB on Windows and 8 MiB on Linux: the context
// is built on a thread of its own with the same 8 MiB everywhere.
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;
constexpr std::string_view onboarding_label = "onboarding";
constexpr double onboarding_max_width = 960, onboarding_max_height = 640, onboarding_share = 0.8;

std::expected<framework::Context, Error> generate_context_on_own_stack(os::Threads& threads)
{
    std::optional<std::expected<framework::Context, Error>> result;
    auto const ran = threads.run_with_stack(context_stack_size, [&] {
        try {
            result = generate_context();
        } catch (...) {
            result.reset();
        }
    });
    if (!ran)
        return std::unexpected(Error("unable to create thread with 8MiB stack"));
    if (!result)
        return std::unexpected(Error("the generated context failed during creation"));
    if (!*result)
        return std::unexpected(Error("the generated context failed during creation: " + result->error().text()));
    return std::move(**result);
}

log::LogLocations log_locations(os::KnownFolders const& folders, os::Process const& process)
{
    return {
        .local_app_data = folders.folder(os::KnownFolder::LocalAppData),
        .executable = process.executable_path(),
        .profile = folders.folder(os::KnownFolder::Profile),
        .temp = folders.folder(os::KnownFolder::Temp).value_or("/tmp"),
        .working_dir = folders.working_directory(),
    };
}

void reregister_autostart(AppHandle const& app)
{
    auto* autostart = app.plugin<framework::plugins::AutostartPlugin>();
    if (!autostart)
        return;
    auto const enabled = autostart->is_enabled();
    if (!enabled || !*enabled)
        return;
    debug_log("[App] Re-registering autostart to ensure --autostart flag is present");
    (void)autostart->disable();
    (void)autostart->enable();
}

void audio_prewarm_thread(AppHandle const& app)
{
    std::string failure;
    if (auto recorder = app_state(app).recorder.lock()) {
        if (auto initialised = (*recorder)->init(); !initialised)
            failure = initialised.error().display();
    } else {
        failure = std::string(poisoned_lock_error);
    }
    if (failure.empty())
        debug_log("[App] Audio pre-warm successful");
    else
        debug_log(fmt::format("[App] WARNING: Audio pre-warm failed: {}", failure));
}

void register_schemes(AppHandle const& app)
{
    auto* deep_links = app.plugin<framework::plugins::DeepLinkPlugin>();
    for (auto scheme : {sign_in_scheme, mark_scheme}) {
        auto registered = deep_links ? deep_links->register_scheme(scheme)
                                     : std::expected<void, Error>(std::unexpected(Error("deep-link plugin missing")));
        if (!registered)
            debug_log(fmt::format("[App] Deep link registration skipped ({}): {}", scheme, registered.error().text()));
    }
}

void size_onboarding_window(AppHandle const& app)
{
    auto const onboarding = app.get_window(onboarding_label);
    if (!onboarding)
        return;
    auto const monitor = onboarding->current_monitor();
    if (!monitor || !*monitor)
        return;
    auto const target = onboarding_target_size(**monitor);
    debug_log(fmt::format("[App] Adjusting onboarding window: screen={}x{}, scale={}, target_logical={}x{}",
                          (*monitor)->size.width, (*monitor)->size.height, (*monitor)->scale_factor, target.width,
                          target.height));
    (void)onboarding->set_size(target);
    (void)onboarding->center();
}

// Where a downloaded update waits for its install.
std::filesystem::path update_cache_folder(os::KnownFolders const& folders)
{
    auto const store = store_folder(folders);
    return store.empty()
               ? folders.folder(os::KnownFolder::Temp).value_or("/tmp") / fmt::format("{}-updates", app_identifier)
               : store / "updates";
}

void handle_update_marker(AppHandle const& app)
{
    auto const app_data = platform_of(app).os.known_folders().folder(os::KnownFolder::LocalAppData);
    if (!app_data)
        return;
    auto const marker = *app_data / log::app_data_folder_name / ".update-pending";
    std::error_code error;
    if (!std::filesystem::exists(marker, error))
        return;
    std::filesystem::remove(marker, error);
    // The line is written even when the removal failed: the marker is then handled again next start.
    debug_log("[App] Post-update launch detected, marker removed");
    if (auto const main = app.get_window(main_label)) {
        (void)main->set_always_on_top(true);
        (void)main->set_always_on_top(false);
        (void)main->set_focus();
        debug_log("[App] Main window brought to foreground (post-update)");
    }
}

}  // namespace

std::filesystem::path store_folder(os::KnownFolders const& folders)
{
    auto const app_data = folders.folder(os::KnownFolder::LocalAppData);
    return app_data ? *app_data / app_identifier : std::filesystem::path();
}

framework::LogicalSize onboarding_target_size(framework::Monitor const& monitor)
{
    double const s = monitor.scale_factor;
    double const width = monitor.size.width / s * onboarding_share;
    double const height = monitor.size.height / s * onboarding_share;
    return {std::min(width, onboarding_max_width), std::min(height, onboarding_max_height)};
}

std::expected<void, Error> setup(AppHandle const& app)
{
    log::init_debug_log(log_locations(platform_of(app).os.known_folders(), platform_of(app).os.process()));
    debug_log("[App] Tovi client starting...");
    app.state<ShellSurfaces>()->attach(app);
    auto const& arguments = app.launch_args();
    bool const autostart = has_autostart_argument(arguments);
    IS_AUTOSTART_LAUNCH.store(autostart);
    debug_log(fmt::format("[App] Autostart launch: {}, {} launch arguments", autostart, arguments.size()));

    reregister_autostart(app);
    if (autostart) {
        debug_log("[App] Main window stays hidden (autostart)");
    } else if (auto const main = app.get_window(main_label)) {
        // Held until its page has drawn its first screen; the onboarding may take its place first.
        (void)main->show_held();
        (void)main->set_focus();
        debug_log("[App] Main window shown (manual launch)");
    }

    focus::log_focus_tracker_initialized();
    focus::start_uia_warmup_thread(platform_of(app).os, platform_of(app).clock);

    if (auto tray = create_system_tray(app); !tray)
        return tray;

    debug_log("[App] Pre-warming audio device (background)...");
    background_threads(app).start([app](StopSignal const&) { audio_prewarm_thread(app); });
    dictation_of(app).setup_hotkey();
    background_threads(app).start(
        [app](StopSignal const& stop) { keymenu_blocker_poll_thread(app, platform_of(app).clock, stop); });
    register_schemes(app);
    size_onboarding_window(app);
    handle_update_marker(app);
    debug_log("[App] Setup complete");
    return {};
}

namespace {

// The floating cards are made once at start; a destroyed one would take every later result, pill,
// prompt or tip of the run with it. A close request (Alt+F4) only hides them.
constexpr std::string_view kept_cards[] = {result_label, toast_label, login_prompt_label, feature_tip_label};

void on_close_requested(framework::Window const& window, framework::WindowEvent& event)
{
    auto const& label = window.label();
    if (label == main_label) {
        event.prevent_close();
        (void)window.hide();
        debug_log("[App] Main window hidden (click tray icon to show)");
        return;
    }
    if (std::ranges::find(kept_cards, label) == std::end(kept_cards))
        return;
    event.prevent_close();
    (void)window.hide();
    // The prompt and the tip are marked as showing; hiding them clears the mark, or no later tip
    // would show.
    auto const app = window.app();
    if (label == login_prompt_label)
        hide_login_prompt(app, app_state(app));
    else if (label == feature_tip_label)
        hide_feature_tip(app);
    debug_log(fmt::format("[App] {} window hidden instead of closed", label));
}

// However the onboarding went (its own close, the close button, the window manager), its page ran
// no teardown: the core ends what the page had started.
void onboarding_closed(AppHandle const& app)
{
    debug_log("[App] Onboarding window closed, showing main window");
    auto& state = app_state(app);
    if (auto stopped = audio::stop_mic_test(state.mic_test_stop); !stopped)
        debug_log(fmt::format("[App] Microphone test not stopped: {}", stopped.error()));
    set_onboarding_mode(state, false);
    bring_main_window_to_front(app);
}

}  // namespace

void on_window_event(framework::Window const& window, framework::WindowEvent& event)
{
    using Kind = framework::WindowEvent::Kind;
    switch (event.kind) {
    case Kind::CloseRequested: return on_close_requested(window, event);
    case Kind::Destroyed:
        if (window.label() == onboarding_label)
            onboarding_closed(window.app());
        return;
    case Kind::Created:
        // The settings page made the onboarding again: it gets the size it got at start.
        if (window.label() == onboarding_label)
            size_onboarding_window(window.app());
        return;
    }
}

void single_instance_callback(AppHandle const& app, std::vector<std::string> const& arguments, std::string const&)
{
    debug_log("[App] Another instance tried to start, focusing existing window");
    debug_log(fmt::format("[App] Second instance arguments: {}", arguments.size()));
    for (auto const& argument : arguments) {
        if (!is_deep_link(argument))
            continue;
        auto link = replace_invalid_utf8(argument);
        debug_log(fmt::format("[App] Deep link received in single-instance callback ({} chars)", utf8::count(link)));
        if (auto* deep_links = app.plugin<framework::plugins::DeepLinkPlugin>())
            deep_links->emit_new_url(app, std::move(link));
    }
    // NOTE: a link that came with "--autostart" (a sign-in finished while the login started us) is
    // delivered all the same; only the window stays as it is.
    if (has_autostart_argument(arguments)) {
        debug_log("[App] Second instance is autostart, not showing window");
        return;
    }

    auto onboarding = app.get_window("onboarding-v2");
    if (!onboarding)
        onboarding = app.get_window(onboarding_label);
    if (onboarding && onboarding->is_visible().value_or(false)) {
        debug_log("[App] Focusing onboarding window");
        (void)onboarding->show();
        (void)onboarding->unminimize();
        (void)onboarding->set_focus();
        return;
    }
    if (auto const main = app.get_window(main_label)) {
        (void)main->show();
        (void)main->unminimize();
        (void)main->set_focus();
    }
}

std::expected<framework::App, Error> build_app(ProgramComposition composition)
{
    auto& os = composition.platform.os;
    auto& executor = composition.platform.executor;
    framework::Builder builder;
    // The framework's own plugins, then the program's in the order the pages and start-up expect;
    // the single instance last, as it may end this process once the others are set up.
    builder.plugin(std::make_unique<framework::plugins::WindowPlugin>())
        .plugin(std::make_unique<framework::plugins::WebviewPlugin>())
        .plugin(std::make_unique<framework::plugins::AppPlugin>())
        .plugin(std::make_unique<framework::plugins::AutostartPlugin>(
            os.start_at_login(), std::vector<std::string>{std::string(autostart_argument)}))
        .plugin(std::make_unique<framework::plugins::OpenerPlugin>(os.shell()))
        .plugin(std::make_unique<framework::plugins::ClipboardPlugin>(os.clipboard()))
        .plugin(std::make_unique<framework::plugins::StorePlugin>(store_folder(os.known_folders()), os.file_system()))
        .plugin(std::make_unique<framework::plugins::HttpPlugin>(
            std::make_shared<FetchHttpClient>(composition.platform.http), executor))
        .plugin(std::make_unique<framework::plugins::NotificationPlugin>(os.shell(), executor))
        .plugin(std::make_unique<framework::plugins::OsInfoPlugin>(os.process(), os.interface_language()))
        .plugin(std::make_unique<framework::plugins::UpdaterPlugin>(
            std::make_shared<UpdaterHttpClient>(composition.platform.http), os.file_system(),
            update_cache_folder(os.known_folders())))
        .plugin(std::make_unique<framework::plugins::DialogPlugin>())
        .plugin(std::make_unique<framework::plugins::ProcessPlugin>())
        .plugin(std::make_unique<framework::plugins::DeepLinkPlugin>(os.url_schemes()))
        .plugin(composition.first_instance ? std::make_unique<framework::plugins::SingleInstancePlugin>(
                                                 single_instance_callback, std::move(*composition.first_instance))
                                           : std::make_unique<framework::plugins::SingleInstancePlugin>(
                                                 single_instance_callback, os.instance_transport()));
    auto const& platform = composition.platform;
    auto state = std::make_shared<AppState>(platform.os.audio_engine(), platform.clock);
    auto threads = std::make_shared<BackgroundThreads>(
        [](std::string_view failure) { debug_log(fmt::format("[App] {}", failure)); });
    auto surfaces = std::make_shared<ShellSurfaces>();
    builder.manage(std::make_shared<dictation::Dictation>(platform.os, platform.clock, platform.executor, platform.http,
                                                          *threads, state, surfaces));
    builder.manage(state);
    builder.manage(std::make_shared<Platform>(platform));
    builder.manage(threads);
    builder.manage(surfaces);
    builder.manage(std::make_shared<framework::SaveDialogRecord>());
    builder.process(platform.os.process());
    builder.invoke_handler(invoke_handler)
        .setup(composition.pages == Pages::None ? framework::SetupHook(setup_without_pages)
                                                : framework::SetupHook(setup))
        .on_window_event(on_window_event)
        .args(composition.arguments);
    builder.failure_sink([](std::string_view failure) { debug_log(fmt::format("[App] {}", failure)); });

    auto context = generate_context_on_own_stack(platform.os.threads());
    if (!context)
        return std::unexpected(context.error());
    return builder.build(std::move(*context), std::move(composition.host));
}

int run_app(framework::App& app)
{
    auto const code = app.run(on_run_event);
    // A thread the exit abandoned may still touch the services and the application: end the
    // process here rather than tear them down under it.
    if (threads_abandoned())
        std::_Exit(code);
    return code;
}

int run(ProgramComposition composition)
{
    auto app = build_app(std::move(composition));
    if (!app) {
        std::fprintf(stderr, "fatal: %s\n", app.error().text().c_str());
        return 101;
    }
    return run_app(*app);
}

}  // namespace tovi
