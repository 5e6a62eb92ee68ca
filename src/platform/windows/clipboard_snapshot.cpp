#include "platform/windows/clipboard_snapshot.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

namespace tovi::platform {

std::string ClipboardSnapshot::describe() const
{
    std::vector<std::string> parts;
    if (content.text)
        parts.push_back(fmt::format("text ({}B)", content.text->size()));
    if (content.image)
        parts.emplace_back("image");
    if (!content.other.empty())
        parts.push_back(fmt::format("{} other format{}", content.other.size(), content.other.size() == 1 ? "" : "s"));
    return parts.empty() ? "empty" : fmt::format("{}", fmt::join(parts, ", "));
}

// g++ 12 mistakes the optional text inside the expected for uninitialised here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
ClipboardSnapshot snapshot_clipboard(os::Clipboard& clipboard)
{
    auto read = clipboard.read_all();
    if (!read)
        return {};
    ClipboardSnapshot snapshot{std::move(*read)};
    auto& text = snapshot.content.text;
    if (text && text->empty())
        text.reset();
    return snapshot;
}
#pragma GCC diagnostic pop

void restore_clipboard(os::Clipboard& clipboard, ClipboardSnapshot const& snapshot)
{
    (void)clipboard.write_all(snapshot.content);
}

}  // namespace tovi::platform
