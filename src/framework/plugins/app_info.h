#pragma once
// "plugin:app|version", "name", "identifier", "framework_version": what the application reports
// about itself, all read from the context the app was built with.

#include "framework/app.h"

namespace tovi::framework::plugins {

// The version of this framework, which pages may show beside the application's own.
inline constexpr std::string_view framework_version = "1.0.0";

class AppPlugin final : public Plugin {
public:
    std::string_view name() const override { return "app"; }
    void invoke(std::string_view command, Invoke call) override;
};

}  // namespace tovi::framework::plugins
