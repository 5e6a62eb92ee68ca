// The Win32 services as a backend of the os contract tests, run on Windows or under Wine.

#include "os/contract/contract.h"
#include "os/win32/file_system.h"
#include "os/win32/instance_transport.h"
#include "os/win32/interface_language.h"
#include "os/win32/known_folders.h"
#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/shell.h"
#include "os/win32/threads.h"
#include "os/win32/wide_text.h"

#include <windows.h>

namespace tovi::os::contract {

std::string_view backend_name() { return "win32"; }

// What Wine does not implement goes here, by name, as the suites find it (win32::test::wine_version()
// tells when they run under Wine). The system services' suites found nothing missing in Wine 8.0.
std::optional<std::string> backend_lacks(std::string_view) { return std::nullopt; }

std::shared_ptr<os::FileSystem> make_file_system(Scratch const&) { return std::make_shared<win32::FileSystem>(); }
std::shared_ptr<os::Threads> make_threads(Scratch const&) { return std::make_shared<win32::Threads>(); }

std::shared_ptr<os::Process> make_process(Scratch const&) { return std::make_shared<win32::Process>(); }
std::shared_ptr<os::KnownFolders> make_known_folders(Scratch const&) { return std::make_shared<win32::KnownFolders>(); }
std::shared_ptr<os::InterfaceLanguage> make_interface_language(Scratch const&)
{
    return std::make_shared<win32::InterfaceLanguage>();
}
std::shared_ptr<os::Shell> make_shell(Scratch const&) { return std::make_shared<win32::Shell>(); }

// The user's real registry: the Run value is named after the test and removed with the service.
std::shared_ptr<os::StartAtLogin> make_start_at_login(Scratch const& scratch)
{
    auto const program = win32::Process().executable_path().value_or("tovi.exe");
    return {new win32::StartAtLogin(program, scratch.name), [name = win32::to_wide(scratch.name)](auto* start) {
                (void)win32::registry::remove_value(win32::run_key, name);
                (void)win32::registry::remove_value(win32::startup_approved_key, name);
                delete start;
            }};
}

// The scheme the test registers is its scratch name; its class key is removed with the service.
std::shared_ptr<os::UrlSchemes> make_url_schemes(Scratch const& scratch)
{
    auto const program = win32::Process().executable_path().value_or("tovi.exe");
    return {new win32::UrlSchemes(program),
            [key = LR"(Software\Classes\)" + win32::to_wide(scratch.name)](auto* schemes) {
                (void)win32::registry::remove_tree(key);
                delete schemes;
            }};
}

std::shared_ptr<os::InstanceTransport> make_instance_transport(Scratch const&)
{
    return std::make_shared<win32::InstanceTransport>();
}
std::filesystem::path instance_place(Scratch const& scratch) { return LR"(\\.\pipe\)" + win32::to_wide(scratch.name); }

std::optional<std::size_t> current_stack_reservation()
{
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high - low;
}

}  // namespace tovi::os::contract
