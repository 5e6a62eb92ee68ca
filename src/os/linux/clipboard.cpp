#include "os/linux/clipboard.h"

#include "base/utf8.h"
#include "os/linux/png_image.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tovi::os::lnx {

namespace {

constexpr std::string_view utf8_target = "UTF8_STRING";
constexpr std::string_view png_target = "image/png";
// Text that we offer under these names, all as UTF-8.
constexpr std::array<std::string_view, 3> text_targets{utf8_target, "text/plain;charset=utf-8", "TEXT"};
// Names under which applications offer the same text in other encodings: when reading every
// format, the text stands for all of them.
constexpr std::array<std::string_view, 6> text_aliases{
    "STRING", "COMPOUND_TEXT", "text/plain", "text/plain;charset=UTF-8", "TEXT", "text/plain;charset=utf-8"};

tovi::Error no_text() { return tovi::Error("The clipboard holds no text"); }
tovi::Error no_image() { return tovi::Error("The clipboard holds no image"); }

bool is_text_target(std::string_view name)
{
    return name == utf8_target || std::ranges::find(text_aliases, name) != text_aliases.end();
}

std::string bytes_as_text(std::vector<std::uint8_t> const& bytes) { return {bytes.begin(), bytes.end()}; }

// STRING is Latin-1.
std::string latin1_to_utf8(std::vector<std::uint8_t> const& bytes)
{
    std::string text;
    for (auto byte : bytes)
        tovi::utf8::encode(byte, text);  // Latin-1 is the first 256 code points
    return text;
}

std::vector<SelectionData> representations(ClipboardContents const& contents)
{
    std::vector<SelectionData> data;
    if (contents.text) {
        std::vector<std::uint8_t> bytes(contents.text->begin(), contents.text->end());
        for (auto target : text_targets)
            data.push_back({std::string(target), std::string(utf8_target), bytes});
    }
    if (contents.image)
        if (auto png = encode_png(*contents.image))
            data.push_back({std::string(png_target), std::string(png_target), std::move(*png)});
    for (auto const& format : contents.other) {
        bool const generated =
            std::ranges::any_of(data, [&](SelectionData const& d) { return d.target == format.name; });
        if (!format.name.empty() && !generated)
            data.push_back({format.name, format.name, format.data});
    }
    return data;
}

}  // namespace

std::optional<ClipboardContents> Clipboard::still_ours()
{
    if (m_written && m_selection.sequence_number() == m_written_sequence)
        return m_written;
    m_written.reset();
    return std::nullopt;
}

std::expected<std::string, tovi::Error> Clipboard::read_text()
{
    std::lock_guard lock(m_mutex);
    if (auto ours = still_ours())
        return ours->text ? std::expected<std::string, tovi::Error>(*ours->text) : std::unexpected(no_text());
    for (auto target : {utf8_target, std::string_view("text/plain;charset=utf-8"), std::string_view("STRING")}) {
        auto read = m_selection.read(std::string(target));
        if (!read)
            return std::unexpected(read.error());
        if (*read)
            return target == "STRING" ? latin1_to_utf8((*read)->bytes) : bytes_as_text((*read)->bytes);
    }
    return std::unexpected(no_text());
}

std::expected<ClipboardImage, tovi::Error> Clipboard::read_image()
{
    std::lock_guard lock(m_mutex);
    if (auto ours = still_ours())
        return ours->image ? std::expected<ClipboardImage, tovi::Error>(*ours->image) : std::unexpected(no_image());
    auto read = m_selection.read(std::string(png_target));
    if (!read)
        return std::unexpected(read.error());
    if (!*read)
        return std::unexpected(no_image());
    if (auto image = decode_png((*read)->bytes))
        return *image;
    return std::unexpected(no_image());
}

std::expected<void, tovi::Error> Clipboard::write_text(std::string_view utf8)
{
    return write_all({.text = std::string(utf8)});
}

std::expected<void, tovi::Error> Clipboard::write_image(ClipboardImage const& image)
{
    if (!encode_png(image))
        return std::unexpected(tovi::Error("The image does not fit its size"));
    return write_all({.image = image});
}

std::expected<ClipboardContents, tovi::Error> Clipboard::read_all()
{
    std::lock_guard lock(m_mutex);
    if (auto ours = still_ours())
        return *ours;
    auto targets = m_selection.targets();
    if (!targets)
        return std::unexpected(targets.error());
    ClipboardContents contents;
    bool text_read = false;
    auto const offered = [&](std::string_view name) {
        return std::ranges::any_of(*targets, [&](SelectionTarget const& t) { return t.name == name; });
    };
    for (auto const& target : *targets) {
        if (is_text_target(target.name)) {
            // Read once, in the best encoding offered; the aliases travel with it.
            if (std::exchange(text_read, true))
                continue;
            auto const best = offered(utf8_target)                  ? std::string(utf8_target)
                              : offered("text/plain;charset=utf-8") ? std::string("text/plain;charset=utf-8")
                              : offered("STRING")                   ? std::string("STRING")
                                                                    : target.name;
            auto read = m_selection.read(best);
            if (!read)
                return std::unexpected(read.error());
            if (*read)
                contents.text = best == "STRING" ? latin1_to_utf8((*read)->bytes) : bytes_as_text((*read)->bytes);
            continue;
        }
        auto read = m_selection.read(target.name);
        if (!read)
            return std::unexpected(read.error());
        if (!*read)
            continue;  // offered but refused: nothing to keep
        if (target.name == png_target && !contents.image)
            if (auto image = decode_png((*read)->bytes)) {
                contents.image = std::move(*image);
                continue;
            }
        contents.other.push_back({target.atom, target.name, std::move((*read)->bytes)});
    }
    return contents;
}

std::expected<void, tovi::Error> Clipboard::write_all(ClipboardContents const& contents)
{
    std::lock_guard lock(m_mutex);
    auto const sequence = m_selection.offer(representations(contents));
    if (!sequence)
        return std::unexpected(sequence.error());
    m_written = contents;
    m_written_sequence = *sequence;
    return {};
}

std::uint32_t Clipboard::sequence_number() { return m_selection.sequence_number(); }

TextRequests Clipboard::text_requests()
{
    std::lock_guard lock(m_mutex);
    auto const ours = still_ours();
    return {.count = m_selection.data_requests(), .later_ones_seen = ours && ours->text};
}

std::optional<std::string> Clipboard::read_window_selection(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (window == no_window)
        return std::nullopt;
    auto const owner = static_cast<std::uint32_t>(raw(window));
    for (auto target : {utf8_target, std::string_view("STRING")}) {
        auto read = m_selection.read_primary_owned_by(owner, std::string(target));
        if (!read)
            return std::nullopt;
        if (*read)  // else refused in this encoding: the next one
            return target == "STRING" ? latin1_to_utf8((*read)->bytes) : bytes_as_text((*read)->bytes);
    }
    return std::nullopt;
}

}  // namespace tovi::os::lnx
