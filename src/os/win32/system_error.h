#pragma once
// GetLastError values as std::error_code and as the error texts the program shows. libstdc++ 12
// takes a value of its system category on Windows for an errno value (ERROR_ACCESS_DENIED, 5,
// would compare equal to EIO), so they get a category of their own that knows what each common
// value means in std::errc terms, and the system's own message for each.

#include "base/error.h"

#include <string>
#include <string_view>
#include <system_error>

namespace tovi::os::win32 {

std::error_category const& system_error_category();
std::error_code system_error(unsigned long code);
// The calling thread's GetLastError().
std::error_code last_error();
// "<what>: <the system's message> (os error <code>)"; without `what`, the message alone with its code.
tovi::Error error_text(std::string_view what, std::error_code error);

}  // namespace tovi::os::win32
