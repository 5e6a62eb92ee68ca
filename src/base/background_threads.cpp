#include "base/background_threads.h"

#include <algorithm>
#include <exception>
#include <string>

namespace tovi {

std::shared_ptr<StopSignal> BackgroundThreads::start(std::function<void(StopSignal const&)> body)
{
    reap_ended();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto stop = std::make_shared<StopSignal>();
    std::lock_guard lock(m_mutex);
    std::jthread thread([body = std::move(body), ended, stop, report = m_report_failure] {
        try {
            body(*stop);
        } catch (std::exception const& failure) {
            if (report)
                report(std::string("Background thread failed: ") + failure.what());
        } catch (...) {
            if (report)
                report("Background thread failed");
        }
        ended->store(true);
    });
    m_threads.push_back(Entry{std::move(thread), std::move(ended), stop});
    return stop;
}

void BackgroundThreads::reap_ended()
{
    std::vector<Entry> ended;
    {
        std::lock_guard lock(m_mutex);
        auto const finished =
            std::ranges::partition(m_threads, [](Entry const& entry) { return !entry.ended->load(); });
        ended.assign(std::make_move_iterator(finished.begin()), std::make_move_iterator(finished.end()));
        m_threads.erase(finished.begin(), finished.end());
    }
    // Joined here, outside the lock: they have ended, so the joins return at once.
}

std::vector<BackgroundThreads::Entry> BackgroundThreads::take_all_asking_to_stop()
{
    std::vector<Entry> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& entry : threads)
        entry.stop->request_stop();
    return threads;
}

void BackgroundThreads::stop_all()
{
    take_all_asking_to_stop().clear();  // joins
}

std::size_t BackgroundThreads::stop_all(ExitDeadline deadline)
{
    std::size_t abandoned = 0;
    for (auto& entry : take_all_asking_to_stop()) {
        if (wait_for_end(*entry.ended, deadline))
            continue;  // joined as the list goes
        abandon_thread(std::move(entry.thread));
        ++abandoned;
    }
    return abandoned;
}

}  // namespace tovi
