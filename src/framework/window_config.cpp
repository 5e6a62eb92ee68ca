#include "framework/window_config.h"

namespace tovi::framework {

std::string window_start_path(WindowConfig const& config)
{
    if (config.url.empty() || config.url == "index.html" || config.url == "/index.html")
        return "/";
    return config.url.starts_with('/') ? config.url : "/" + config.url;
}

}  // namespace tovi::framework
