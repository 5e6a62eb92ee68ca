#include "framework/plugins/clipboard.h"

#include "framework/plugin_arguments.h"

#include <memory>

namespace tovi::framework::plugins {

ClipboardPlugin::ClipboardPlugin(os::Clipboard& clipboard)
    : m_clipboard(clipboard), m_worker(std::make_unique<Executor>(system_clock(), 1))
{
}

void ClipboardPlugin::stop() { m_worker.reset(); }

void ClipboardPlugin::invoke(std::string_view command, Invoke call)
{
    if (!m_worker)
        return call.reject("the clipboard plugin has stopped");
    if (command == "write_text") {
        auto text = text_argument(call, "text");
        if (!text)
            return call.reject(text.error());
        auto shared = std::make_shared<Invoke>(std::move(call));
        return m_worker->spawn([this, shared, text = std::move(*text)] {
            if (auto written = m_clipboard.write_text(text); !written)
                return shared->reject(written.error().text());
            shared->resolve(nullptr);
        });
    }
    if (command == "read_text") {
        auto shared = std::make_shared<Invoke>(std::move(call));
        return m_worker->spawn([this, shared] {
            auto text = m_clipboard.read_text();
            if (!text)
                return shared->reject(text.error().text());
            shared->resolve(std::move(*text));
        });
    }
    Plugin::invoke(command, std::move(call));
}

}  // namespace tovi::framework::plugins
