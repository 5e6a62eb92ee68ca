#include "lib/site_url.h"

#include "lib/settings_commands.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <cstdlib>

namespace tovi {

std::optional<std::string> loopback_origin(std::string_view url)
{
    std::string_view scheme;
    if (url.starts_with("http://"))
        scheme = "http";
    else if (url.starts_with("https://"))
        scheme = "https";
    else
        return std::nullopt;
    auto const rest = url.substr(scheme.size() + 3);
    auto const authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return std::nullopt;

    auto const host_end = authority.starts_with('[') ? authority.find(']') + 1 : authority.find(':');
    auto const host = authority.substr(0, host_end);
    auto const port = host_end >= authority.size() ? std::string_view{} : authority.substr(host_end);
    if (!is_loopback_host(host))
        return std::nullopt;
    if (!port.empty() && (port.size() < 2 || port.size() > 6 || port[0] != ':' ||
                          port.find_first_not_of("0123456789", 1) != std::string_view::npos))
        return std::nullopt;
    return fmt::format("{}://{}", scheme, authority);
}

std::optional<std::string> site_url_from_environment()
{
    char const* value = std::getenv(site_url_variable);
    if (!value || !*value)
        return std::nullopt;
    if (!loopback_origin(value)) {
        debug_log(fmt::format("[App] {} ignored: only http(s) URLs on this computer are accepted", site_url_variable));
        return std::nullopt;
    }
    debug_log(fmt::format("[App] Site URL from {}: {}", site_url_variable, value));
    return std::string(value);
}

std::string with_connect_source(std::string_view policy, std::string_view origin)
{
    std::string result;
    bool found = false;
    std::size_t start = 0;
    while (start <= policy.size()) {
        auto end = policy.find(';', start);
        if (end == std::string_view::npos)
            end = policy.size();
        auto directive = policy.substr(start, end - start);
        auto const first = directive.find_first_not_of(' ');
        if (first != std::string_view::npos && directive.substr(first).starts_with("connect-src")) {
            found = true;
            while (directive.ends_with(' '))
                directive.remove_suffix(1);
            result += fmt::format("{} {}", directive, origin);
        } else {
            result += directive;
        }
        if (end < policy.size())
            result += ';';
        start = end + 1;
    }
    if (found)
        return result;
    while (!result.empty() && (result.back() == ' ' || result.back() == ';'))
        result.pop_back();
    return fmt::format("{}{}connect-src {}", result, result.empty() ? "" : "; ", origin);
}

void allow_test_site(framework::Context& context)
{
    context.site_url = site_url_from_environment();
    if (!context.site_url || !context.content_security_policy)
        return;
    context.content_security_policy =
        with_connect_source(*context.content_security_policy, *loopback_origin(*context.site_url));
}

}  // namespace tovi
