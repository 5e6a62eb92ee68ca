#include "os/linux/environment.h"

namespace tovi::os::lnx {

std::optional<std::filesystem::path> xdg_directory(Environment const& environment, char const* variable,
                                                   std::filesystem::path const& fallback)
{
    if (auto value = environment(variable); value && value->starts_with('/'))
        return std::filesystem::path(*value);
    if (auto home = environment("HOME"); home && home->starts_with('/'))
        return std::filesystem::path(*home) / fallback;
    return std::nullopt;
}

}  // namespace tovi::os::lnx
