// The simulated desktop as a backend of the os contract tests: each test gets a desktop of its own.

#include "os/contract/contract.h"
#include "os/sim/desktop.h"

namespace os::contract {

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
std::optional<std::size_t> current_stack_reservation() { return std::nullopt; }

}  // namespace os::contract
