#include "framework/plugins/os_info.h"

namespace tovi::framework::plugins {
namespace {

// What this build runs on: fixed when it is compiled, as the program file is one system's.
#ifdef _WIN32
constexpr std::string_view platform = "windows", family = "windows", exe_extension = "exe";
#else
constexpr std::string_view platform = "linux", family = "unix", exe_extension = "";
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::string_view arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr std::string_view arch = "x86";
#else
constexpr std::string_view arch = "arm";
#endif

OrderedJson text_or_null(std::optional<std::string> const& text) { return text ? OrderedJson(*text) : OrderedJson(); }

}  // namespace

void OsInfoPlugin::invoke(std::string_view command, Invoke call)
{
    if (command == "platform" || command == "os_type")
        return call.resolve(std::string(platform));
    if (command == "family")
        return call.resolve(std::string(family));
    if (command == "arch")
        return call.resolve(std::string(arch));
    if (command == "exe_extension")
        return call.resolve(std::string(exe_extension));
    if (command == "version")
        return call.resolve(m_process.system_version());
    if (command == "hostname")
        return call.resolve(text_or_null(m_process.host_name()));
    if (command == "locale") {
        auto tag = m_language.language_tag();
        return call.resolve(text_or_null(tag.empty() ? std::nullopt : std::optional(std::move(tag))));
    }
    Plugin::invoke(command, std::move(call));
}

}  // namespace tovi::framework::plugins
