// The Linux services as a backend of the os contract tests. The desktop entries go into the
// test's own folder, as its home.

#include "os/contract/contract.h"
#include "os/linux/file_system.h"
#include "os/linux/instance_transport.h"
#include "os/linux/interface_language.h"
#include "os/linux/known_folders.h"
#include "os/linux/process.h"
#include "os/linux/shell.h"
#include "os/linux/threads.h"

#include <pthread.h>

namespace tovi::os::contract {

namespace {

lnx::Environment home_in(Scratch const& scratch)
{
    return [home = scratch.folder.string()](char const* name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME")
            return home;
        return std::nullopt;
    };
}

}  // namespace

std::string_view backend_name() { return "linux"; }

std::optional<std::string> backend_lacks(std::string_view) { return std::nullopt; }

std::shared_ptr<os::FileSystem> make_file_system(Scratch const&) { return std::make_shared<lnx::FileSystem>(); }
std::shared_ptr<os::Threads> make_threads(Scratch const&) { return std::make_shared<lnx::Threads>(); }
std::shared_ptr<os::Process> make_process(Scratch const&) { return std::make_shared<lnx::Process>(); }
std::shared_ptr<os::KnownFolders> make_known_folders(Scratch const&) { return std::make_shared<lnx::KnownFolders>(); }
std::shared_ptr<os::InterfaceLanguage> make_interface_language(Scratch const&)
{
    return std::make_shared<lnx::InterfaceLanguage>();
}
std::shared_ptr<os::Shell> make_shell(Scratch const&) { return std::make_shared<lnx::Shell>(); }
std::shared_ptr<os::StartAtLogin> make_start_at_login(Scratch const& scratch)
{
    return std::make_shared<lnx::StartAtLogin>(home_in(scratch), "/opt/tovi/tovi", "com.tovi.contract", "Tovi", "Test");
}
std::shared_ptr<os::UrlSchemes> make_url_schemes(Scratch const& scratch)
{
    return std::make_shared<lnx::UrlSchemes>(home_in(scratch), "/opt/tovi/tovi", "com.tovi.contract", "Tovi", "Test");
}

std::shared_ptr<os::InstanceTransport> make_instance_transport(Scratch const&)
{
    return std::make_shared<lnx::InstanceTransport>();
}
std::filesystem::path instance_place(Scratch const& scratch) { return scratch.folder / "instance"; }

std::optional<std::size_t> current_stack_reservation()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return std::nullopt;
    std::size_t stack = 0;
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    return stack;
}

}  // namespace tovi::os::contract
