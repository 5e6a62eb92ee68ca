#pragma once
// Threads with a stack size of the program's choosing, through pthread attributes. Any thread.

#include "os/threads.h"

namespace tovi::os::lnx {

class Threads final : public os::Threads {
public:
    std::expected<void, std::error_code> run_with_stack(std::size_t stack_bytes,
                                                        std::function<void()> const& work) override;
};

}  // namespace tovi::os::lnx
