#include "framework/tray.h"

#include <fmt/format.h>

namespace tovi::framework {

std::expected<void, Error> check_new_tray(TrayConfig const& config, bool id_taken)
{
    if (config.id.empty() || id_taken)
        return std::unexpected(Error{fmt::format("tray id \"{}\" is empty or taken", config.id)});
    if (!config.icon.valid())
        return std::unexpected(Error{"tray icon is not a valid RGBA image"});
    return {};
}

Error unknown_tray(std::string const& id) { return Error{fmt::format("no tray \"{}\"", id)}; }

}  // namespace tovi::framework
