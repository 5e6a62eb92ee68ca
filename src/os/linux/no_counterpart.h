#pragma once
// Services that Linux has no counterpart for still install and answer, reporting nothing; each says
// so once in the debug log, the first time the program uses it.

#include "log/debug_log.h"

#include <mutex>
#include <string_view>

namespace tovi::os::lnx {

class NoCounterpart {
public:
    explicit NoCounterpart(std::string_view explanation) : m_explanation(explanation) {}
    void note()
    {
        std::call_once(m_once, [&] { tovi::debug_log(m_explanation); });
    }

private:
    std::string_view m_explanation;
    std::once_flag m_once;
};

}  // namespace tovi::os::lnx
