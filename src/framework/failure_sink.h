#pragma once
// Where the framework says what failed inside it, one line of text each: the program's log once
// the program passes it, standard error until then (and in the launcher, which has no log).

#include <functional>
#include <string_view>

namespace tovi::framework {

// Any thread.
using FailureSink = std::function<void(std::string_view)>;
void report_to_stderr(std::string_view failure);

}  // namespace tovi::framework
