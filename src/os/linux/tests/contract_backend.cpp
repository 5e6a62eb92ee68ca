// The Linux services as a backend of the os contract tests.

#include "os/contract/contract.h"
#include "os/linux/file_system.h"
#include "os/linux/threads.h"

#include <pthread.h>

namespace os::contract {

std::string_view backend_name() { return "linux"; }

std::optional<std::string> backend_lacks(std::string_view) { return std::nullopt; }

std::shared_ptr<os::FileSystem> make_file_system(Scratch const&) { return std::make_shared<lnx::FileSystem>(); }
std::shared_ptr<os::Threads> make_threads(Scratch const&) { return std::make_shared<lnx::Threads>(); }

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

}  // namespace os::contract
