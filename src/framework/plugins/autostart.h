#pragma once
// Start at login: "plugin:autostart|is_enabled", "enable", "disable", and the same calls natively.
// The entry always launches the program with the arguments given at registration ("--autostart").

#include "framework/app.h"
#include "os/shell.h"

namespace tovi::framework::plugins {

class AutostartPlugin final : public Plugin {
public:
    AutostartPlugin(os::StartAtLogin& entry, std::vector<std::string> launch_arguments)
        : m_entry(entry), m_arguments(std::move(launch_arguments))
    {
    }
    std::string_view name() const override { return "autostart"; }
    void invoke(std::string_view command, Invoke call) override;

    std::expected<bool, Error> is_enabled() { return m_entry.is_enabled(); }
    std::expected<void, Error> enable() { return m_entry.enable(m_arguments); }
    std::expected<void, Error> disable() { return m_entry.disable(); }

private:
    os::StartAtLogin& m_entry;
    std::vector<std::string> const m_arguments;
};

}  // namespace tovi::framework::plugins
