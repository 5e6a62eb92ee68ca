#pragma once
// The configuration the program carries from its build: identity, package information, the six
// windows of the web UI, the settings of the updater and deep-link plugins, the permission
// catalogue and the command authority (config/), the content-security policy, the embedded web UI
// and the window icon. Built once at start-up (on a thread of its own) and handed to the framework.

#include "base/error.h"
#include "framework/context.h"

#include <expected>
#include <string_view>

namespace tovi {

inline constexpr std::string_view product_name = "Palvex Tovi";
inline constexpr std::string_view app_identifier = "com.tovi.client";
inline constexpr std::string_view app_description = "Tovi - Voice Input Application";
inline constexpr std::string_view package_name = "tovi-client";

// Fails only when the embedded grants do not resolve against the catalogue: a broken build.
std::expected<framework::Context, Error> generate_context();

}  // namespace tovi
