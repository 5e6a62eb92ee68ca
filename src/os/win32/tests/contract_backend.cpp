// The Win32 services as a backend of the os contract tests, run on Windows or under Wine.

#include "os/contract/contract.h"
#include "os/win32/file_system.h"
#include "os/win32/threads.h"

#include <windows.h>

namespace os::contract {

namespace {

// Wine's version ("8.0"), when this runs under Wine.
std::optional<std::string> wine_version()
{
    using Version = char const*(__cdecl*)();
    auto const version = reinterpret_cast<Version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    if (!version)
        return std::nullopt;
    return std::string(version());
}

}  // namespace

std::string_view backend_name() { return "win32"; }

// What Wine does not implement, each found by running the suite under it.
std::optional<std::string> backend_lacks(std::string_view)
{
    static auto const wine = wine_version();
    if (!wine)
        return std::nullopt;
    return std::nullopt;
}

std::shared_ptr<os::FileSystem> make_file_system(Scratch const&) { return std::make_shared<win32::FileSystem>(); }
std::shared_ptr<os::Threads> make_threads(Scratch const&) { return std::make_shared<win32::Threads>(); }

std::optional<std::size_t> current_stack_reservation()
{
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high - low;
}

}  // namespace os::contract
