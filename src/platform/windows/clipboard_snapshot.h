#pragma once
// The user's clipboard content, saved before a paste or a Ctrl+C probe overwrites it and written
// back afterwards. Any thread.

#include "os/clipboard.h"

#include <string>
#include <variant>

namespace tovi::platform {

struct ClipboardSnapshot {
    struct Empty {
        friend bool operator==(Empty, Empty) = default;
    };
    using Text = std::string;   // never empty
    using Image = os::ClipboardImage;

    std::variant<Empty, Text, Image> content = Empty{};

    bool empty() const { return std::holds_alternative<Empty>(content); }
    // For log lines: "text ({}B)", "image" or "empty"; never the text itself.
    std::string describe() const;
    friend bool operator==(ClipboardSnapshot const&, ClipboardSnapshot const&) = default;
};

// Text when there is non-empty text, else an image, else Empty. Read errors count as nothing.
// FIXME: formats other than text and image (files, rich text without plain text) are not kept:
// os::Clipboard offers no way to read or write them, so such a clipboard is seen as Empty and is
// not restored.
ClipboardSnapshot snapshot_clipboard(os::Clipboard& clipboard);
// Writes the snapshot back; the outcome is not reported. Callers skip Empty snapshots.
void restore_clipboard(os::Clipboard& clipboard, ClipboardSnapshot const& snapshot);

}  // namespace tovi::platform
