#pragma once
// What the program carries from its build and hands to the framework when the app is built:
// identity, package information, the windows, plugin settings, the permission catalogue and the
// command authority, the embedded assets and the content-security policy of the pages.

#include "framework/assets.h"
#include "framework/authority.h"
#include "framework/json.h"
#include "framework/package_info.h"
#include "framework/permissions.h"
#include "framework/tray.h"
#include "framework/window_config.h"

#include <optional>
#include <string>
#include <vector>

namespace tovi::framework {

struct Context {
    std::string identifier;  // reverse-domain id; per-user folders and the instance socket derive from it
    std::string product_name;
    std::string version;
    PackageInfo package_info;
    std::vector<WindowConfig> windows;
    AssetTable assets;
    PermissionCatalogue permissions;
    CommandAuthority authority;
    RgbaImage default_window_icon;
    Json plugin_config = Json::object();  // keyed by plugin name
    std::optional<std::string> content_security_policy;
    // The web site the pages use instead of their built-in one (a test's local site); in every
    // page's metadata beside its label.
    std::optional<std::string> site_url;
};

}  // namespace tovi::framework
