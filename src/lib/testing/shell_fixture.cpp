#include "lib/testing/shell_fixture.h"

#include "framework/tests/test_app.h"
#include "lib/alt_menu_guard.h"
#include "lib/shutdown.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tovi::test {

ShellFixture::ShellFixture(ShellOptions options)
    : clock(options.clock ? *options.clock : system_clock()),
      m_service_executor(options.service_clock ? std::make_unique<Executor>(*options.service_clock, 2) : nullptr),
      m_http(m_service_executor ? *m_service_executor : m_executor)
{
    reset_alt_menu_guard();
    auto host = std::make_unique<framework::headless::HeadlessHost>(framework::test::fail_unscripted_dialog);
    m_host = host.get();
    // Our windows are the simulated desktop's own windows.
    for (auto label : sim::own_window_labels)
        m_host->set_native_handle(std::string(label), os::raw(desktop.own_window(label)));
    auto built = build_app(ProgramComposition{
        .host = std::move(host),
        .platform = {options.services ? *options.services : desktop, clock, m_executor, m_http},
        .arguments = std::move(options.arguments),
        .pages = options.pages,
    });
    if (!built) {
        ADD_FAILURE() << built.error().text();
        return;
    }
    m_app.emplace(std::move(*built));
    if (options.start)
        start();
}

void ShellFixture::start()
{
    auto const code = m_app->start(on_run_event);
    EXPECT_FALSE(code.has_value()) << "the app ended at start";
    m_started = true;
    run();
    for (auto const* label : {"main", "toast", "result", "login-prompt", "feature-tip", "onboarding"})
        for (auto const* event :
             {"toast-status", "result-show", "result-hide", "login-prompt-shown", "feature-tip-shown", "mic-selected",
              "check-for-updates", "open-feedback", "open-homepage", "open-settings", "deep-link://new-url"})
            page(label).listen(event, [](auto const&) {});
}

void with_clock_moving(ManualClock& clock, std::function<void()> const& work)
{
    std::atomic<bool> done{false};
    std::thread pump([&] {
        while (!done) {
            clock.advance(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    work();
    done = true;
    pump.join();
}

std::optional<int> ShellFixture::finish()
{
    if (!m_app)
        return std::nullopt;
    // Work still queued for the main thread holds the application; run it before and after the
    // exit event (which stops the background threads that queue more).
    run();
    std::optional<int> code;
    if (std::exchange(m_started, false)) {
        if (auto* manual = dynamic_cast<ManualClock*>(&clock))
            with_clock_moving(*manual, [&] { code = m_app->finish(); });
        else
            code = m_app->finish();
    }
    run();
    return code;
}

ShellFixture::~ShellFixture()
{
    finish();
    // The exit event shut the executor down; an app never started did not. Either way its workers
    // end before the HTTP client and the application they reach are destroyed.
    m_executor.shutdown();
}

std::vector<framework::OrderedJson> ShellFixture::received(std::string const& label, std::string const& event) const
{
    std::vector<framework::OrderedJson> payloads;
    for (auto const& received : m_host->page(label).received())
        if (received.event == event)
            payloads.push_back(received.message.value("payload", framework::OrderedJson()));
    return payloads;
}

framework::OrderedJson ShellFixture::invoke(std::string const& label, std::string const& command, framework::Json args)
{
    auto reply = page(label).invoke_later(command, std::move(args));
    for (int attempt = 0; attempt < 200; ++attempt) {
        run();
        if (auto envelope = page(label).answer(reply))
            return *envelope;
        m_host->wait_and_run(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << command << " was never answered";
    return nullptr;
}

}  // namespace tovi::test
