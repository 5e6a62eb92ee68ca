#pragma once
// URL patterns of the command authority ("https://*:*/*", "http://*.example.com/*", "mailto:*"),
// matched component by component so that a host pattern can only ever match the host: a "*" in the
// host cannot run on into the path, and "https://good.example@evil.test/" has the host
// "evil.test". Pure functions; any thread.

#include <string_view>

namespace tovi::framework {

// Whether `url` matches `pattern`. Both split into scheme, host, port and path:
// - schemes compare case-insensitively; "scheme://" patterns need a URL with a host, and a pattern
//   without "//" ("mailto:*") matches the whole text after the scheme's colon;
// - the host is a "*" glob (case-insensitive) over the URL's host, user information left out;
// - a pattern ending after its host ("http://*") admits any port, path and query;
// - otherwise a missing pattern port admits only the scheme's default port, and the path is a
//   glob over the URL's path ("/" when it has none); the query and fragment are not restricted.
// URLs with spaces, control characters or backslashes (which browsers read as slashes) match nothing.
bool url_pattern_matches(std::string_view pattern, std::string_view url);

}  // namespace tovi::framework
