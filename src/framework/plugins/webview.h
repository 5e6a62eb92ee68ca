#pragma once
// "plugin:webview|create_webview_window" {options: {label, ...}}: makes a configured window again
// after it was destroyed (the settings page re-opens the onboarding this way). Only the label is
// read: the window comes back hidden with its configured route, size and flags, whatever else the
// page asks for; the page shows and focuses it. A window that exists, or a label the context does
// not configure, is refused.

#include "framework/app.h"

namespace tovi::framework::plugins {

class WebviewPlugin final : public Plugin {
public:
    std::string_view name() const override { return "webview"; }
    void invoke(std::string_view command, Invoke call) override;
};

}  // namespace tovi::framework::plugins
