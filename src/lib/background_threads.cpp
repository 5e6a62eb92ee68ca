#include "lib/background_threads.h"

#include "log/debug_log.h"

#include <exception>

namespace tovi {

void BackgroundThreads::start(std::function<void(std::stop_token)> body)
{
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back([body = std::move(body)](std::stop_token stop) {
        try {
            body(stop);
        } catch (std::exception const& failure) {
            debug_log(std::string("[App] Background thread failed: ") + failure.what());
        } catch (...) {
            debug_log("[App] Background thread failed");
        }
    });
}

void BackgroundThreads::stop_all()
{
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& thread : threads)
        thread.request_stop();
    threads.clear();   // joins
}

BackgroundThreads& background_threads(framework::AppHandle const& app) { return *app.state<BackgroundThreads>(); }

}  // namespace tovi
