#include "framework/url_pattern.h"

#include "framework/authority.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace tovi::framework {
namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

struct UrlParts {
    std::string scheme;  // lower case
    bool has_authority = false;
    std::string host;  // lower case, user information left out
    std::string port;  // empty when absent or the scheme's default
    bool ends_after_host = false;
    std::string path;  // hierarchical: the path, "/" at least; otherwise all after the colon
};

bool is_scheme(std::string_view text)
{
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text.front())) &&
           std::ranges::all_of(text,
                               [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

std::string_view default_port(std::string_view scheme)
{
    if (scheme == "http")
        return "80";
    if (scheme == "https")
        return "443";
    return {};
}

// Splits a URL or a pattern; `pattern` allows "*" in the port.
std::optional<UrlParts> split(std::string_view text, bool pattern)
{
    if (std::ranges::any_of(text, [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; }))
        return std::nullopt;
    auto const colon = text.find(':');
    if (colon == std::string_view::npos || !is_scheme(text.substr(0, colon)))
        return std::nullopt;
    UrlParts parts;
    parts.scheme = lower(text.substr(0, colon));
    auto rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) {
        parts.path = std::string(rest);
        return parts;
    }
    parts.has_authority = true;
    rest.remove_prefix(2);
    auto const authority_end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authority_end);
    parts.ends_after_host = authority_end == std::string_view::npos;
    auto const path_and_more =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    auto const path = path_and_more.substr(0, path_and_more.find_first_of("?#"));
    parts.path = path.empty() ? "/" : std::string(path);

    if (auto const at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // The port follows the last colon, unless that colon is inside an IPv6 literal ("[::1]").
    auto const port_colon = authority.rfind(':');
    auto const bracket = authority.rfind(']');
    std::string_view host = authority, port;
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    bool const port_ok = std::ranges::all_of(port, [](unsigned char c) { return std::isdigit(c); }) ||
                         (pattern && port.find_first_not_of("0123456789*") == std::string_view::npos);
    if (host.empty() || !port_ok)
        return std::nullopt;
    parts.host = lower(host);
    parts.port = port == default_port(parts.scheme) ? std::string() : std::string(port);
    return parts;
}

}  // namespace

bool url_pattern_matches(std::string_view pattern, std::string_view url)
{
    auto const want = split(pattern, true);
    auto const have = split(url, false);
    if (!want || !have || want->scheme != have->scheme || want->has_authority != have->has_authority)
        return false;
    if (!want->has_authority)
        return glob_matches(want->path, have->path);
    if (!glob_matches(want->host, have->host))
        return false;
    if (want->ends_after_host)
        return true;
    return glob_matches(want->port, have->port) && glob_matches(want->path, have->path);
}

}  // namespace tovi::framework
