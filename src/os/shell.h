#pragma once
// Handing things to the desktop: opening a URL or a folder in the user's default handler, a
// notification, the entry that starts the program at login, and the per-user registration of URL
// schemes.
// Any thread may call these; each call is short and independent.

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::os {

// RFC 3986: a letter, then letters, digits, "+", "-" or ".". Anything else would name another
// registry key or file than the scheme's own.
inline bool is_url_scheme(std::string_view scheme)
{
    auto const letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (scheme.empty() || !letter(scheme[0]))
        return false;
    for (char c : scheme) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

class Shell {
public:
    virtual ~Shell() = default;
    // The URL reaches the handler as one argument; it is never interpreted by a command shell.
    virtual std::expected<void, tovi::Error> open_url(std::string_view url) = 0;
    virtual std::expected<void, tovi::Error> open_folder(std::filesystem::path const& folder) = 0;
    // Shows a notification from the program with a title and a body (plain text): on Windows a
    // balloon of the program's notification-area icon (Shell_NotifyIconW, NIM_MODIFY with NIF_INFO),
    // on Linux the desktop's notification service on the session bus. Fails with a text that says
    // why, above all when the desktop has no notification service running.
    virtual std::expected<void, tovi::Error> show_notification(std::string_view title, std::string_view body) = 0;
};

// The start-at-login entry (on Windows a Run key value) that launches the program with `arguments`.
class StartAtLogin {
public:
    virtual ~StartAtLogin() = default;
    virtual std::expected<bool, tovi::Error> is_enabled() = 0;
    virtual std::expected<void, tovi::Error> enable(std::vector<std::string> const& arguments) = 0;
    virtual std::expected<void, tovi::Error> disable() = 0;
};

// Registers the running executable as the current user's handler of `scheme` ("qorn-tovi" makes
// links "qorn-tovi://..." launch the program with the link as its argument).
class UrlSchemes {
public:
    virtual ~UrlSchemes() = default;
    virtual std::expected<void, tovi::Error> register_scheme(std::string_view scheme) = 0;
    virtual bool is_registered(std::string_view scheme) = 0;
};

}  // namespace tovi::os
