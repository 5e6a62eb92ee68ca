#pragma once
// The script every page of the gtk host gets at document start: the bridge the web UI calls.

#include <optional>
#include <string>

namespace tovi::framework::gtk {

inline constexpr char const* message_handler_name = "tovi";

// What a page learns about itself without a command.
struct PageMetadata {
    std::string label;
    std::string platform;
    std::optional<std::string> site_url;  // null in the page when absent
};

std::string bridge_script(PageMetadata const& metadata);

}  // namespace tovi::framework::gtk
