#pragma once
// The maker's web site as the web UI sees it. The bundle carries the real address; an end-to-end
// test may point every page at a site on this computer through the environment variable
// TOVI_SITE_URL, which the pages find in their metadata and the content policy lets them reach.

#include "framework/context.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

inline constexpr char const* site_url_variable = "TOVI_SITE_URL";

// "http://127.0.0.1:8080" for "http://127.0.0.1:8080/any/path"; none unless the URL is http(s) to
// this computer (localhost, 127.x.x.x, [::1]) without a user name.
std::optional<std::string> loopback_origin(std::string_view url);

// TOVI_SITE_URL when it passes loopback_origin; any other value is ignored with a log line.
std::optional<std::string> site_url_from_environment();

// The policy with `origin` added to its connect-src directive (the directive is added when missing).
std::string with_connect_source(std::string_view policy, std::string_view origin);

// Hands the test site to the pages and lets them connect to it. Call after the policy is set.
void allow_test_site(framework::Context& context);

}  // namespace tovi
