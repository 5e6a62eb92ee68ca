// The real program: the GTK/WebKitGTK host on the Linux services.

#include "api/http_client.h"
#include "base/executor.h"
#include "framework/gtk/gtk_host.h"
#include "framework/plugins/single_instance.h"
#include "lib/app_context.h"
#include "lib/startup.h"
#include "log/debug_log.h"
#include "os/linux/services.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <variant>

int main(int argc, char** argv)
{
    using namespace tovi;
    std::vector<std::string> arguments{argv, argv + argc};
    // The web process runs the pages' scripts without compiling them to machine code. Measured with
    // the end-to-end test: the web process holds 17 MiB less at rest and 50 MiB less after twenty
    // dictations, and the main window draws no later (the pages' scripts run briefly; compiling
    // them cost more than it saved). Set before any thread starts, as the environment is not safe
    // to change beside other threads; the web process inherits it. A value the user set wins.
    setenv("JavaScriptCoreUseJIT", "0", 0);

    // The launcher made the claim and passed it on. Started any other way (a restart, by hand), a
    // second launch hands over and ends here, before GTK, WebKit or the context cost it anything.
    // There is no log yet: what the claim has to say goes to standard error.
    os::lnx::InstanceTransport instances;
    std::optional<framework::plugins::FirstInstance> first;
    if (auto inherited = instances.inherited_claim())
        first = framework::plugins::FirstInstance{std::move(inherited)};
    else if (auto const place = instances.default_place(app_identifier)) {
        std::error_code ignored;
        auto outcome = framework::plugins::claim_or_hand_over(
            instances, *place, arguments, std::filesystem::current_path(ignored).string(), framework::report_to_stderr);
        if (auto const* handed = std::get_if<framework::plugins::HandedOver>(&outcome))
            return handed->exit_code;
        first = std::move(std::get<framework::plugins::FirstInstance>(outcome));
    }

    char const* launcher = std::getenv("TOVI_LAUNCHER");
    os::lnx::Services services{std::string(app_identifier), std::string(product_name), std::string(app_description),
                               launcher ? launcher : ""};
    Executor executor(system_clock(), 4,
                      [](std::string_view failure) { debug_log(fmt::format("[App] Task failed: {}", failure)); });
    api::http::HttpClient http(executor);

    // The web views keep their local storage (the web UI's settings) between runs.
    auto const app_data = services.known_folders().folder(os::KnownFolder::LocalAppData);
    auto host = framework::gtk::GtkHost::create(
        {.data_folder = app_data ? (*app_data / app_identifier / "webview").string() : std::string()});
    if (!host) {
        std::fprintf(stderr, "Tovi cannot open a window: %s\n", host.error().text().c_str());
        return 1;
    }
    auto const code = run({
        .host = std::move(*host),
        .platform = {services, system_clock(), executor, http},
        .arguments = std::move(arguments),
        .first_instance = std::move(first),
    });
    // The exit event shut the executor down already; whatever way run() ended, no worker may be
    // left to reach `http` once it is destroyed.
    executor.shutdown();
    return code;
}
