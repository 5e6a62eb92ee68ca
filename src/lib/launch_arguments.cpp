#include "lib/launch_arguments.h"

#include <algorithm>

namespace tovi {

bool has_autostart_argument(std::span<std::string const> arguments)
{
    return std::ranges::any_of(arguments, [](std::string const& argument) { return argument == autostart_argument; });
}

bool is_deep_link(std::string_view argument)
{
    for (auto scheme : {sign_in_scheme, mark_scheme})
        if (argument.starts_with(scheme) && argument.substr(scheme.size()).starts_with("://"))
            return true;
    return false;
}

}  // namespace tovi
