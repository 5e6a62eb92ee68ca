// The program on Windows: the real start-up on the Win32 services, in the framework's headless host.
// There is no web-view host for Windows here, so no window or tray shows a page, and start-up does
// at start what the main page would (lib/stored_session.h). Ctrl+C or Ctrl+Break ends it through
// the exit event, as the tray's quit does.

#include "api/http_client.h"
#include "base/executor.h"
#include "framework/headless/headless_host.h"
#include "lib/app_context.h"
#include "lib/startup.h"
#include "log/debug_log.h"
#include "os/win32/services.h"
#include "os/win32/wide_text.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Signalled by the console's control handler, which runs on a thread the system starts for it, or
// by main once the loop has ended; the thread that waits for it asks the loop to end.
HANDLE exit_event = nullptr;

BOOL WINAPI on_console_control(DWORD)
{
    SetEvent(exit_event);
    return TRUE;  // the loop ends the program, after the exit event's clean-up
}

// The arguments as UTF-8: the narrow argv is in the system's code page.
std::vector<std::string> launch_arguments()
{
    int count = 0;
    auto* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(tovi::os::win32::to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace

int main()
{
    using namespace tovi;
    exit_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!exit_event || !SetConsoleCtrlHandler(on_console_control, TRUE)) {
        std::fprintf(stderr, "Tovi cannot watch for Ctrl+C: error %lu\n", GetLastError());
        return 1;
    }

    os::win32::Services services{std::string(product_name)};
    Executor executor(system_clock(), 4,
                      [](std::string_view failure) { debug_log(fmt::format("[App] Task failed: {}", failure)); });
    api::http::HttpClient http(executor);
    auto app = build_app({
        .host = std::make_unique<framework::headless::HeadlessHost>(),
        .platform = {services, system_clock(), executor, http},
        .arguments = launch_arguments(),
        .pages = Pages::None,
    });
    if (!app) {
        std::fprintf(stderr, "fatal: %s\n", app.error().text().c_str());
        return 101;
    }

    std::jthread exit_waiter([handle = app->handle()] {
        WaitForSingleObject(exit_event, INFINITE);
        handle.exit(0);  // after the loop ended already: harmless
    });
    auto const code = run_app(*app);
    SetEvent(exit_event);
    exit_waiter.join();
    // The exit event shut the executor down already; whatever way the loop ended, no worker may be
    // left to reach `http` once it is destroyed.
    executor.shutdown();
    return code;
}
