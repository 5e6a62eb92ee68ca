// The simulated desktop as a backend of the os contract tests: each test gets a desktop of its own.

#include "os/contract/contract.h"
#include "os/sim/desktop.h"

namespace tovi::os::contract {

namespace {

// A service of a fresh desktop, which lives as long as the service is held.
template <class Service>
std::shared_ptr<Service> of_new_desktop(Service& (sim::Desktop::*service)())
{
    auto desktop = std::make_shared<sim::Desktop>();
    return std::shared_ptr<Service>(desktop, &((*desktop).*service)());
}

}  // namespace

std::string_view backend_name() { return "sim"; }

std::optional<std::string> backend_lacks(std::string_view feature)
{
    if (feature == "the stack size of a thread" || feature == "a limit on a thread's stack size")
        return "the simulated desktop records the size asked for and runs the work on a default stack";
    if (feature == "the test's own program file")
        return "the simulated process runs Program Files/Tovi/tovi.exe in the desktop's folder";
    if (feature == "a program that fails to start")
        return "the simulated process records each program started in its place and goes on";
    return std::nullopt;
}

std::shared_ptr<os::FileSystem> make_file_system(Scratch const&)
{
    return of_new_desktop<sim::FileSystem>(&sim::Desktop::file_system);
}
std::shared_ptr<os::Threads> make_threads(Scratch const&)
{
    return of_new_desktop<sim::Threads>(&sim::Desktop::threads);
}
std::shared_ptr<os::Process> make_process(Scratch const&)
{
    return of_new_desktop<sim::Process>(&sim::Desktop::process);
}
std::shared_ptr<os::KnownFolders> make_known_folders(Scratch const&)
{
    return of_new_desktop<sim::KnownFolders>(&sim::Desktop::known_folders);
}
std::shared_ptr<os::InterfaceLanguage> make_interface_language(Scratch const&)
{
    return of_new_desktop<sim::InterfaceLanguage>(&sim::Desktop::interface_language);
}
std::shared_ptr<os::Shell> make_shell(Scratch const&) { return of_new_desktop<sim::Shell>(&sim::Desktop::shell); }
std::shared_ptr<os::StartAtLogin> make_start_at_login(Scratch const&)
{
    return of_new_desktop<sim::StartAtLogin>(&sim::Desktop::start_at_login);
}
std::shared_ptr<os::UrlSchemes> make_url_schemes(Scratch const&)
{
    return of_new_desktop<sim::UrlSchemes>(&sim::Desktop::url_schemes);
}
std::shared_ptr<os::InstanceTransport> make_instance_transport(Scratch const&)
{
    return of_new_desktop<sim::InstanceTransport>(&sim::Desktop::instance_transport);
}
std::filesystem::path instance_place(Scratch const& scratch) { return scratch.folder / "tovi.instance"; }
std::optional<std::size_t> current_stack_reservation() { return std::nullopt; }

}  // namespace tovi::os::contract
