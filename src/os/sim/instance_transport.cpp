#include "os/sim/instance_transport.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace tovi::sim {

// Its types nest here, not in an anonymous namespace: in a batch this file is an included one, and
// there g++ warns (-Wsubobject-linkage) when a type with linkage holds one that has none.
struct InstanceTransport::Places {
    // One launch on its way: the sender waits until `done`.
    struct Exchange {
        std::string message;
        std::optional<std::string> answer;
        bool done = false;
    };

    struct Place {
        bool serving = true;
        bool released = false;
        std::deque<std::shared_ptr<Exchange>> waiting;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::filesystem::path, std::shared_ptr<Place>> claimed;
    std::optional<tovi::Error> failure;

    void finish(Exchange& exchange, std::optional<std::string> answer)
    {
        std::lock_guard lock(mutex);
        if (!exchange.done)
            exchange.answer = std::move(answer);
        exchange.done = true;
        changed.notify_all();
    }
};

namespace {

using Places = InstanceTransport::Places;
using Exchange = Places::Exchange;
using Place = Places::Place;

class SimLaunch final : public os::ForwardedLaunch {
public:
    SimLaunch(std::shared_ptr<Places> places, std::shared_ptr<Exchange> exchange, std::size_t limit)
        : m_places(std::move(places)), m_exchange(std::move(exchange)),
          m_received(m_exchange->message.size() > limit ? Received::TooLarge : Received::Complete)
    {
    }
    ~SimLaunch() override { m_places->finish(*m_exchange, std::nullopt); }

    Received received() const override { return m_received; }
    std::string const& message() const override { return m_exchange->message; }
    void answer(std::string_view text) override { m_places->finish(*m_exchange, std::string(text)); }

private:
    std::shared_ptr<Places> m_places;
    std::shared_ptr<Exchange> m_exchange;
    Received m_received;
};

class SimClaim final : public os::InstanceClaim {
public:
    SimClaim(std::shared_ptr<Places> places, std::filesystem::path place, std::shared_ptr<Place> state)
        : m_places(std::move(places)), m_place(std::move(place)), m_state(std::move(state))
    {
    }
    ~SimClaim() override
    {
        std::lock_guard lock(m_places->mutex);
        m_places->claimed.erase(m_place);
        m_state->released = true;
        m_state->serving = false;
        for (auto& waiting : m_state->waiting)
            waiting->done = true;  // closed unanswered
        m_state->waiting.clear();
        m_places->changed.notify_all();
    }

    std::filesystem::path const& place() const override { return m_place; }
    bool listening() const override { return true; }
    std::unique_ptr<os::ForwardedLaunch> next_launch(std::size_t limit, std::chrono::milliseconds) override
    {
        std::unique_lock lock(m_places->mutex);
        m_places->changed.wait(lock, [&] { return !m_state->serving || !m_state->waiting.empty(); });
        if (!m_state->serving)
            return nullptr;
        auto exchange = std::move(m_state->waiting.front());
        m_state->waiting.pop_front();
        return std::make_unique<SimLaunch>(m_places, std::move(exchange), limit);
    }
    void stop_serving() override
    {
        std::lock_guard lock(m_places->mutex);
        m_state->serving = false;
        m_places->changed.notify_all();
    }
    bool pass_on() override { return false; }

private:
    std::shared_ptr<Places> m_places;
    std::filesystem::path m_place;
    std::shared_ptr<Place> m_state;
};

class SimLink final : public os::InstanceLink {
public:
    SimLink(std::shared_ptr<Places> places, std::shared_ptr<Place> state)
        : m_places(std::move(places)), m_state(std::move(state))
    {
    }
    std::expected<std::string, Failure> exchange(std::string_view message, std::chrono::milliseconds wait) override
    {
        auto exchange = std::make_shared<Exchange>(Exchange{std::string(message)});
        std::unique_lock lock(m_places->mutex);
        if (m_state->released)
            return std::unexpected(Failure::NotSent);
        m_state->waiting.push_back(exchange);
        m_places->changed.notify_all();
        m_places->changed.wait_for(lock, wait, [&] { return exchange->done; });
        if (!exchange->answer)
            return std::unexpected(Failure::NoAnswer);
        return *exchange->answer;
    }

private:
    std::shared_ptr<Places> m_places;
    std::shared_ptr<Place> m_state;
};

}  // namespace

InstanceTransport::InstanceTransport(std::filesystem::path root)
    : m_root(std::move(root)), m_places(std::make_shared<Places>())
{
}

std::optional<std::filesystem::path> InstanceTransport::default_place(std::string_view identifier)
{
    return m_root / (std::string(identifier) + ".instance");
}

os::ClaimAttempt InstanceTransport::claim(std::filesystem::path const& place)
{
    std::lock_guard lock(m_places->mutex);
    if (auto failure = std::exchange(m_places->failure, std::nullopt))
        return std::move(*failure);
    auto [entry, claimed] = m_places->claimed.try_emplace(place, std::make_shared<Place>());
    if (!claimed)
        return os::ClaimHeldElsewhere{};
    return std::make_unique<SimClaim>(m_places, place, entry->second);
}

std::unique_ptr<os::InstanceLink> InstanceTransport::connect(std::filesystem::path const& place)
{
    std::lock_guard lock(m_places->mutex);
    auto const found = m_places->claimed.find(place);
    if (found == m_places->claimed.end())
        return nullptr;
    return std::make_unique<SimLink>(m_places, found->second);
}

void InstanceTransport::fail_next_claim(tovi::Error why)
{
    std::lock_guard lock(m_places->mutex);
    m_places->failure = std::move(why);
}

}  // namespace tovi::sim
