#pragma once
// The user's clipboard content, saved before a paste or a Ctrl+C probe overwrites it and written
// back afterwards. Any thread.

#include "os/clipboard.h"

#include <string>

namespace tovi::platform {

struct ClipboardSnapshot {
    // Every format the clipboard held; an empty text counts as no text.
    os::ClipboardContents content = {};

    bool empty() const { return content.empty(); }
    // For log lines: "text ({}B)", "image", "2 other formats", joined; "empty". Never the text itself.
    std::string describe() const;
    friend bool operator==(ClipboardSnapshot const&, ClipboardSnapshot const&) = default;
};

// Every format present. A read error counts as an empty clipboard.
ClipboardSnapshot snapshot_clipboard(os::Clipboard& clipboard);
// Writes the snapshot back; the outcome is not reported. Callers skip Empty snapshots.
void restore_clipboard(os::Clipboard& clipboard, ClipboardSnapshot const& snapshot);

}  // namespace tovi::platform
