#include "platform/windows/clipboard_snapshot.h"

#include <fmt/format.h>

namespace tovi::platform {

std::string ClipboardSnapshot::describe() const
{
    if (auto const* text = std::get_if<Text>(&content))
        return fmt::format("text ({}B)", text->size());
    return std::holds_alternative<Image>(content) ? "image" : "empty";
}

ClipboardSnapshot snapshot_clipboard(os::Clipboard& clipboard)
{
    if (auto text = clipboard.read_text(); text && !text->empty())
        return {std::move(*text)};
    if (auto image = clipboard.read_image())
        return {std::move(*image)};
    return {};
}

void restore_clipboard(os::Clipboard& clipboard, ClipboardSnapshot const& snapshot)
{
    if (auto const* text = std::get_if<ClipboardSnapshot::Text>(&snapshot.content))
        (void)clipboard.write_text(*text);
    else if (auto const* image = std::get_if<ClipboardSnapshot::Image>(&snapshot.content))
        (void)clipboard.write_image(*image);
}

}  // namespace tovi::platform
