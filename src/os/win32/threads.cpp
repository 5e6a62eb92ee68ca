#include "os/win32/threads.h"

#include "os/win32/handle.h"
#include "os/win32/system_error.h"

#include <windows.h>

namespace tovi::os::win32 {

std::expected<void, std::error_code> Threads::run_with_stack(std::size_t stack_bytes, std::function<void()> const& work)
{
    auto const body = [](void* argument) -> DWORD {
        (*static_cast<std::function<void()> const*>(argument))();
        return 0;
    };
    Handle thread(CreateThread(nullptr, stack_bytes, body, const_cast<std::function<void()>*>(&work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread)
        return std::unexpected(last_error());
    WaitForSingleObject(thread.get(), INFINITE);
    return {};
}

}  // namespace tovi::os::win32
