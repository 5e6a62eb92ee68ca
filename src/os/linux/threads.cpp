#include "os/linux/threads.h"

#include <pthread.h>

namespace tovi::os::lnx {

std::expected<void, std::error_code> Threads::run_with_stack(std::size_t stack_bytes, std::function<void()> const& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int result = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    auto const body = [](void* argument) -> void* {
        (*static_cast<std::function<void()> const*>(argument))();
        return nullptr;
    };
    if (result == 0)
        result = pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return std::unexpected(std::error_code(result, std::generic_category()));
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace tovi::os::lnx
