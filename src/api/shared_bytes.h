#pragma once
// Bytes handed from their owner to the upload without being copied: a view of the bytes plus a
// share in whatever keeps them alive. A recording's Ogg stream runs to megabytes and passes through
// several hands (the recording's view, the audio part, the form, every attempt); each holds one of
// these, and copying one copies a pointer pair, never the bytes. Immutable, so any thread may read it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tovi::api {

class SharedBytes {
public:
    SharedBytes() = default;
    // Takes the text over. Implicit, so that a small form field reads as the string it is.
    SharedBytes(std::string owned)
    {
        auto held = std::make_shared<std::string const>(std::move(owned));
        m_view = *held;
        m_owner = std::move(held);
    }
    SharedBytes(char const* text) : SharedBytes(std::string(text)) {}
    // Bytes inside memory that `owner` keeps alive, e.g. a member of the object it points to.
    SharedBytes(std::shared_ptr<void const> owner, std::span<std::uint8_t const> bytes)
        : m_owner(std::move(owner)), m_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())
    {
    }

    std::string_view view() const { return m_view; }
    char const* data() const { return m_view.data(); }
    std::size_t size() const { return m_view.size(); }
    bool empty() const { return m_view.empty(); }

private:
    std::shared_ptr<void const> m_owner;
    std::string_view m_view;
};

}  // namespace tovi::api
