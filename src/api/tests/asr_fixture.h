#pragma once
// A recognition request against the fake service, with the program's seams recorded: events,
// login prompts, result windows and the session ids.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"
#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tovi::api::test {

using namespace std::chrono_literals;
using test::FakeService;
using test::Reply;

inline std::string const recognised = R"({"errCode":0,"errMsg":"ok","data":{"originalText":"hello wrld",)"
                                      R"("normalizedText":"Hello world.","language":"en","shouldPopup":false,)"
                                      R"("costTime":120}})";

// Bytes that would break any text handling: a zero byte, invalid UTF-8, CR LF.
inline std::string const ogg_bytes = std::string("OggS\0\x01\xFF\xFE\r\n--x", 14);
inline std::string const wav_bytes = std::string("RIFF\0\0\0\0WAVEdata\x80\x7F", 18);

inline AsrRecording recording()
{
    return {.sample_count = 96000,
            .sample_rate = 48000,
            .channels = 2,
            .ogg_bytes = ogg_bytes,
            .wav_size_estimate = 192044,
            .encode_wav = [] { return std::expected<SharedBytes, std::string>(wav_bytes); }};
}

struct Emitted {
    std::string event;
    nlohmann::ordered_json payload;
};

// Everything one request needs, fresh for each case.
class AsrRig {
public:
    AsrRig() { test::clear_proxy_environment(); }

    std::vector<Emitted> events(std::string_view name) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Emitted> found;
        for (auto const& e : m_events)
            if (e.event == name)
                found.push_back(e);
        return found;
    }
    std::vector<std::string> event_names() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> names;
        for (auto const& e : m_events)
            names.push_back(e.event);
        return names;
    }
    int login_prompts() const { return m_login_prompts; }
    std::string session_id()
    {
        auto locked = sid.lock();
        return locked && **locked ? ***locked : "(none)";
    }

    // Moves the clock once `requests` have reached the service and `waiters` wait on the clock
    // (the executor's timer thread is always one of them).
    void advance_after(std::size_t requests, std::size_t waiters, Clock::Duration by)
    {
        ASSERT_TRUE(service.wait_for_requests(requests));
        ASSERT_TRUE(clock.await_waiters(waiters));
        clock.advance(by);
    }

    ManualClock clock;
    Executor executor{clock, 2};
    FakeService service;
    http::HttpClient client{executor};
    Guarded<std::optional<std::string>> sid{std::optional<std::string>("S-secret-1")};
    Guarded<std::optional<std::string>> uid{std::optional<std::string>("U1")};
    AsrServices services{client,
                         {sid, uid, service.base_url()},
                         [this](std::string_view event, nlohmann::ordered_json payload) {
                             {
                                 std::lock_guard lock(m_mutex);
                                 m_events.push_back({std::string(event), std::move(payload)});
                             }
                             m_changed.notify_all();
                         },
                         [this] { ++m_login_prompts; }};

    // Waits (real time, with a watchdog) until `count` events have been emitted.
    bool wait_for_events(std::size_t count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_events.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Emitted> m_events;
    std::atomic<int> m_login_prompts = 0;
};

}  // namespace tovi::api::test
