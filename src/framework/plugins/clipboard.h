#pragma once
// "plugin:clipboard-manager|write_text" {text} and "|read_text": the desktop clipboard for pages,
// through the operating system's clipboard (the plugin takes it as the opener takes the shell).
// The calls run in order on a thread of the plugin's own, never on the main thread: reading may
// wait for the application that owns the clipboard, and that may be this program's own windows.

#include "base/executor.h"
#include "framework/app.h"
#include "os/clipboard.h"

namespace tovi::framework::plugins {

class ClipboardPlugin final : public Plugin {
public:
    explicit ClipboardPlugin(os::Clipboard& clipboard);
    std::string_view name() const override { return "clipboard-manager"; }
    void invoke(std::string_view command, Invoke call) override;
    void stop() override;

private:
    os::Clipboard& m_clipboard;
    std::unique_ptr<Executor> m_worker;
};

}  // namespace tovi::framework::plugins
