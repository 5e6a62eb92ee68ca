#pragma once
// Threads with a chosen stack on Windows: CreateThread with the size as the stack's reservation.
// Any thread.

#include "os/threads.h"

namespace tovi::os::win32 {

class Threads final : public os::Threads {
public:
    std::expected<void, std::error_code> run_with_stack(std::size_t stack_bytes,
                                                        std::function<void()> const& work) override;
};

}  // namespace tovi::os::win32
