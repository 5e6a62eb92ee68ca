#pragma once
// Threads whose stack size the program chooses; std::thread always takes the default, which
// differs between systems (1 MiB is usual on Windows, 8 MiB on Linux). Any thread may call it.

#include <cstddef>
#include <expected>
#include <functional>
#include <system_error>

namespace tovi::os {

class Threads {
public:
    virtual ~Threads() = default;
    // Runs `work` on a new thread whose stack holds at least `stack_bytes` bytes (on Windows the
    // reserved size, as CreateThread takes it with STACK_SIZE_PARAM_IS_A_RESERVATION) and waits
    // for it to end. Fails with the system's error when the thread cannot be created; `work` has
    // not run then. `work` must not throw: no exception crosses the system's thread entry.
    virtual std::expected<void, std::error_code> run_with_stack(std::size_t stack_bytes,
                                                                std::function<void()> const& work) = 0;
};

}  // namespace tovi::os
