#include "framework/plugins/single_instance.h"

#include <fmt/format.h>

#include <exception>
#include <memory>

namespace tovi::framework::plugins {

SingleInstancePlugin::SingleInstancePlugin(Callback callback, os::InstanceTransport& transport,
                                           std::filesystem::path place)
    : m_callback(std::move(callback)), m_transport(&transport), m_place(std::move(place))
{
}

SingleInstancePlugin::SingleInstancePlugin(Callback callback, FirstInstance first)
    : m_callback(std::move(callback)), m_first(std::move(first))
{
}

SingleInstancePlugin::~SingleInstancePlugin() { stop(); }

std::optional<int> SingleInstancePlugin::start(AppHandle const& app, Json const&)
{
    if (!m_first) {
        auto const report = [app](std::string_view failure) { app.report_failure(failure); };
        if (m_place.empty()) {
            auto place = m_transport->default_place(app.context().identifier);
            if (!place) {
                report("single instance: no private folder for the instance socket; running alone");
                return std::nullopt;
            }
            m_place = *place;
        }
        std::error_code ignored;
        auto outcome = claim_or_hand_over(*m_transport, m_place, app.launch_args(),
                                          std::filesystem::current_path(ignored).string(), report);
        if (auto const* handed = std::get_if<HandedOver>(&outcome))
            return handed->exit_code;
        m_first = std::move(std::get<FirstInstance>(outcome));
    }
    if (!m_first->claim || !m_first->claim->listening())
        return std::nullopt;
    // Serving begins from the main thread's queue, where the setup is queued after this task: a
    // launch is then queued after the setup, so the callback never runs before it. Waiting launches
    // stay in the claim's backlog meanwhile.
    app.run_on_main_thread([this, weak = app.weak()] {
        auto const app = weak.lock();
        if (!app || m_stopped)
            return;
        m_thread = std::thread([this, handle = *app] {
            try {
                serve(handle);
            } catch (std::exception const& failure) {
                handle.report_failure(
                    fmt::format("single instance: serving later launches failed: {}", failure.what()));
            }
        });
    });
    return std::nullopt;
}

void SingleInstancePlugin::serve(AppHandle const& app)
{
    using Received = os::ForwardedLaunch::Received;
    while (std::shared_ptr<os::ForwardedLaunch> pending =
               m_first->claim->next_launch(launch_message_limit, launch_silence_limit)) {
        if (pending->received() == Received::TooLarge) {
            pending->answer(fmt::format("{}the launch exceeds the limit of {} bytes (1 MiB)", launch_refused,
                                        launch_message_limit));
            continue;
        }
        auto launch = pending->received() == Received::Complete ? parse_launch(pending->message()) : std::nullopt;
        if (!launch) {
            pending->answer(fmt::format("{}the launch message was incomplete or malformed", launch_refused));
            continue;
        }
        // Answered once the main thread has taken it; if the application ends first, the launch
        // goes unanswered and reports that it was not taken. The task holds the application
        // weakly: the application owns the queue that holds the task.
        app.run_on_main_thread([callback = m_callback, weak = app.weak(), launch = std::move(*launch), pending] {
            auto const app = weak.lock();
            if (!app)
                return;
            if (callback)
                callback(*app, launch.args, launch.cwd);
            pending->answer(launch_taken);
        });
    }
}

void SingleInstancePlugin::stop()
{
    m_stopped = true;
    if (m_first && m_first->claim)
        m_first->claim->stop_serving();
    if (m_thread.joinable())
        m_thread.join();
    if (m_first)
        m_first->claim.reset();  // the next launch may claim from here on
}

}  // namespace tovi::framework::plugins
