#pragma once
// The configuration the program carries from its build: identity, the six windows of the web UI,
// the settings of the updater and deep-link plugins, the embedded web UI and the window icon.
// Built once at start-up (on a thread of its own) and handed to the framework.

#include "framework/context.h"

#include <string_view>

namespace tovi {

inline constexpr std::string_view product_name = "Palvex Tovi";
inline constexpr std::string_view app_identifier = "com.tovi.client";

framework::Context generate_context();

}  // namespace tovi
