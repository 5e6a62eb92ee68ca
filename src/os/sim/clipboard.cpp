#include "os/sim/clipboard.h"

#include <algorithm>
#include <utility>

namespace tovi::sim {
namespace {

// What Windows answers for a format the clipboard does not hold.
constexpr std::string_view format_unavailable =
    "The clipboard contents were not available in the requested format or the clipboard is empty.";

}  // namespace

Clipboard::Clipboard(tovi::Clock& clock) : m_clock(clock), m_faults(clock) {}

std::expected<std::string, tovi::Error> Clipboard::read_text()
{
    if (auto failure = m_faults.enter(Op::ReadText))
        return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    settle_locked();
    if (!m_content.text)
        return std::unexpected(tovi::Error(std::string(format_unavailable)));
    std::string text = *m_content.text;
    text.resize(text.size() - std::min(m_shorten, text.size()));
    return text;
}

std::expected<os::ClipboardImage, tovi::Error> Clipboard::read_image()
{
    if (auto failure = m_faults.enter(Op::ReadImage))
        return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    settle_locked();
    if (!m_content.image)
        return std::unexpected(tovi::Error(std::string(format_unavailable)));
    return *m_content.image;
}

std::expected<void, tovi::Error> Clipboard::write_text(std::string_view utf8)
{
    if (auto failure = m_faults.enter(Op::WriteText))
        return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    settle_locked();
    store_locked(core_writer, ClipboardContent{.text = std::string(utf8), .image = {}, .other = {}},
                 m_clock.steady_now());
    return {};
}

std::expected<void, tovi::Error> Clipboard::write_image(os::ClipboardImage const& image)
{
    if (auto failure = m_faults.enter(Op::WriteImage))
        return std::unexpected(*failure);
    // As the real clipboards do: pixels that do not fill the size are no image.
    if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t(image.width) * image.height * 4)
        return std::unexpected(tovi::Error("The image does not fit its size"));
    std::lock_guard lock(m_mutex);
    settle_locked();
    store_locked(core_writer, ClipboardContent{.text = {}, .image = image, .other = {}}, m_clock.steady_now());
    return {};
}

std::expected<os::ClipboardContents, tovi::Error> Clipboard::read_all()
{
    if (auto failure = m_faults.enter(Op::ReadAll))
        return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    settle_locked();
    return m_content;
}

std::expected<void, tovi::Error> Clipboard::write_all(os::ClipboardContents const& contents)
{
    if (auto failure = m_faults.enter(Op::WriteAll))
        return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    settle_locked();
    store_locked(core_writer, contents, m_clock.steady_now());
    return {};
}

std::uint32_t Clipboard::sequence_number()
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    return m_sequence;
}

os::TextRequests Clipboard::text_requests()
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    bool const ours = !m_history.empty() && m_history.back().writer == core_writer && m_content.text;
    return {.count = m_text_requests, .later_ones_seen = ours && !m_rendered};
}

std::optional<std::string> Clipboard::read_window_selection(os::WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (window == os::no_window || window != m_selection_owner)
        return std::nullopt;
    return m_window_selection;
}

std::optional<std::string> Clipboard::read_text_as_application()
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    bool const ours = !m_history.empty() && m_history.back().writer == core_writer;
    if (ours && m_content.text && !std::exchange(m_rendered, true))
        ++m_text_requests;
    return m_content.text;
}

void Clipboard::add_viewer()
{
    std::lock_guard lock(m_mutex);
    m_viewer = true;
}

void Clipboard::set_window_selection(os::WindowHandle owner, std::optional<std::string> text)
{
    std::lock_guard lock(m_mutex);
    m_selection_owner = owner;
    m_window_selection = std::move(text);
}

void Clipboard::shorten_text_reads(std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_shorten = bytes;
}

void Clipboard::set(ClipboardContent content)
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    store_locked(user_writer, std::move(content), m_clock.steady_now());
}

void Clipboard::write_as(std::string const& writer, ClipboardContent content, tovi::Clock::SteadyTime due)
{
    std::lock_guard lock(m_mutex);
    m_scheduled.push_back(TimedWrite{.time = due, .writer = writer, .content = std::move(content), .sequence = 0});
    settle_locked();
}

ClipboardContent Clipboard::content()
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    return m_content;
}

std::vector<Clipboard::TimedWrite> Clipboard::history()
{
    std::lock_guard lock(m_mutex);
    settle_locked();
    return m_history;
}

void Clipboard::settle_locked()
{
    auto const now = m_clock.steady_now();
    std::stable_sort(m_scheduled.begin(), m_scheduled.end(),
                     [](TimedWrite const& a, TimedWrite const& b) { return a.time < b.time; });
    while (!m_scheduled.empty() && m_scheduled.front().time <= now) {
        TimedWrite write = std::move(m_scheduled.front());
        m_scheduled.erase(m_scheduled.begin());
        store_locked(std::move(write.writer), std::move(write.content), write.time);
    }
}

void Clipboard::store_locked(std::string writer, ClipboardContent content, tovi::Clock::SteadyTime time)
{
    m_content = content;
    ++m_sequence;
    m_rendered = m_viewer && content.text;
    if (m_rendered && writer == core_writer)
        ++m_text_requests;
    m_history.push_back(
        TimedWrite{.time = time, .writer = std::move(writer), .content = std::move(content), .sequence = m_sequence});
}

}  // namespace tovi::sim
