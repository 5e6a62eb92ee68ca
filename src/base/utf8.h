#pragma once
// Text that leaves the process (JSON, the web UI, the log) must be valid UTF-8; file names and
// clipboard bytes need not be.

#include <string>
#include <string_view>

namespace tovi {

// Each maximal invalid sequence becomes U+FFFD, as the usual lossy conversions do.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace tovi
