#pragma once
// "plugin:os|<command>": what the pages may know of the system they run on. Each answers a string:
//   platform, os_type    "windows" or "linux"
//   family               "windows" or "unix"
//   arch                 "x86_64", "aarch64", "x86" or "arm"
//   exe_extension        "exe" on Windows, "" elsewhere
//   version              the system's version (os::Process::system_version)
//   hostname             the computer's name, or null (os::Process::host_name)
//   locale               the interface language's tag ("en-US"), or null when the system has none
// Main thread; every answer is immediate.

#include "framework/app.h"
#include "os/interface_language.h"
#include "os/process.h"

namespace tovi::framework::plugins {

class OsInfoPlugin final : public Plugin {
public:
    OsInfoPlugin(os::Process& process, os::InterfaceLanguage& language) : m_process(process), m_language(language) {}
    std::string_view name() const override { return "os"; }
    void invoke(std::string_view command, Invoke call) override;

private:
    os::Process& m_process;
    os::InterfaceLanguage& m_language;
};

}  // namespace tovi::framework::plugins
