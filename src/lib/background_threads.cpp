#include "lib/background_threads.h"

#include "log/debug_log.h"

#include <exception>

namespace tovi {

void BackgroundThreads::start(std::function<void(std::stop_token)> body)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    std::jthread thread([body = std::move(body), ended](std::stop_token stop) {
        try {
            body(stop);
        } catch (std::exception const& failure) {
            debug_log(std::string("[App] Background thread failed: ") + failure.what());
        } catch (...) {
            debug_log("[App] Background thread failed");
        }
        ended->store(true);
    });
    m_threads.push_back(Entry{std::move(thread), std::move(ended)});
}

std::vector<BackgroundThreads::Entry> BackgroundThreads::take_all_asking_to_stop()
{
    std::vector<Entry> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& entry : threads)
        entry.thread.request_stop();
    return threads;
}

void BackgroundThreads::stop_all()
{
    take_all_asking_to_stop().clear();   // joins
}

std::size_t BackgroundThreads::stop_all(ExitDeadline deadline)
{
    std::size_t abandoned = 0;
    for (auto& entry : take_all_asking_to_stop()) {
        if (wait_for_end(*entry.ended, deadline))
            continue;   // joined as the list goes
        abandon_thread(std::move(entry.thread));
        ++abandoned;
    }
    return abandoned;
}

BackgroundThreads& background_threads(framework::AppHandle const& app) { return *app.state<BackgroundThreads>(); }

}  // namespace tovi
