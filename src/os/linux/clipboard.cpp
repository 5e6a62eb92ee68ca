#include "os/linux/clipboard.h"

namespace os::lnx {

std::expected<std::string, tovi::Error> Clipboard::read_text()
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    if (!m_text)
        return std::unexpected(tovi::Error("The clipboard holds no text"));
    return *m_text;
}

std::expected<ClipboardImage, tovi::Error> Clipboard::read_image()
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    if (!m_image)
        return std::unexpected(tovi::Error("The clipboard holds no image"));
    return *m_image;
}

std::expected<void, tovi::Error> Clipboard::write_text(std::string_view utf8)
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    m_text = std::string(utf8);
    m_image.reset();
    ++m_sequence;
    return {};
}

std::expected<void, tovi::Error> Clipboard::write_image(ClipboardImage const& image)
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    m_image = image;
    m_text.reset();
    ++m_sequence;
    return {};
}

std::uint32_t Clipboard::sequence_number()
{
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

}  // namespace os::lnx
