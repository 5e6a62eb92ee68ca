#include "framework/failure_sink.h"

#include <cstdio>

namespace tovi::framework {

void report_to_stderr(std::string_view failure)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(failure.size()), failure.data());
}

}  // namespace tovi::framework
