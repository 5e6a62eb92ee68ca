#pragma once
// A channel from a plugin to one page: the page passes {"__channel": <callback id>} as an argument
// and the plugin streams messages to that callback (a download's progress, say). `send` works from
// any thread; messages reach the page on the main thread in the order they were sent. A channel
// belongs to the page load that made it: after the page reloads (callback ids start again at 1) or
// its window is destroyed, its messages are dropped.

#include "base/error.h"
#include "framework/app.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace tovi::framework {

class Channel {
public:
    // Reads the argument `key` of a plugin call; a value that is not {"__channel": <callback id>}
    // is an argument error. Main thread (a plugin's invoke).
    static std::expected<Channel, Error> from_argument(Invoke const& call, std::string_view key);

    std::string const& window() const { return m_window; }
    std::uint32_t id() const { return m_id; }
    // Any thread; never waits for the main thread.
    void send(OrderedJson message) const;

private:
    Channel(std::weak_ptr<AppCore> core, std::string window, std::uint32_t id, std::uint64_t page_load)
        : m_core(std::move(core)), m_window(std::move(window)), m_id(id), m_page_load(page_load)
    {
    }
    std::weak_ptr<AppCore> m_core;
    std::string m_window;
    std::uint32_t m_id;
    std::uint64_t m_page_load;
};

}  // namespace tovi::framework
