#include "os/linux/clipboard.h"

namespace os::lnx {

std::expected<std::string, tovi::Error> Clipboard::read_text()
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    if (!m_contents.text)
        return std::unexpected(tovi::Error("The clipboard holds no text"));
    return *m_contents.text;
}

std::expected<ClipboardImage, tovi::Error> Clipboard::read_image()
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    if (!m_contents.image)
        return std::unexpected(tovi::Error("The clipboard holds no image"));
    return *m_contents.image;
}

std::expected<void, tovi::Error> Clipboard::write_text(std::string_view utf8)
{
    return write_all({.text = std::string(utf8)});
}

std::expected<void, tovi::Error> Clipboard::write_image(ClipboardImage const& image)
{
    return write_all({.image = image});
}

std::expected<ClipboardContents, tovi::Error> Clipboard::read_all()
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    return m_contents;
}

std::expected<void, tovi::Error> Clipboard::write_all(ClipboardContents const& contents)
{
    m_note.note();
    std::lock_guard lock(m_mutex);
    m_contents = contents;
    ++m_sequence;
    return {};
}

std::uint32_t Clipboard::sequence_number()
{
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

}  // namespace os::lnx
