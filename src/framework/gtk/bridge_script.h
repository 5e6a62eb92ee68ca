#pragma once
// The script every page of the gtk host gets at document start: the bridge the web UI calls.

#include <string>

namespace tovi::framework::gtk {

inline constexpr char const* message_handler_name = "tovi";

std::string bridge_script(std::string const& label, std::string const& platform);

}  // namespace tovi::framework::gtk
