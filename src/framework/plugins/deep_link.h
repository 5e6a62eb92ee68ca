#pragma once
// Deep links: registers URL schemes for the current user so that a link launches the program with
// the link as its argument (the single-instance plugin then hands it to the running instance).
// Its settings name the schemes the context knows: {"desktop": {"schemes": [...]}}.
//
// Links reach the pages as the event "deep-link://new-url" (a one-link array). A link that comes
// while the main window's page does not listen yet (the pages are still loading) is held, and the
// held links follow in order as soon as that page listens.

#include "framework/app.h"
#include "os/shell.h"

namespace tovi::framework::plugins {

inline constexpr char const* new_url_event = "deep-link://new-url";
inline constexpr char const* link_window = "main";  // the page whose listener releases held links

class DeepLinkPlugin final : public Plugin {
public:
    explicit DeepLinkPlugin(os::UrlSchemes& schemes) : m_schemes(schemes) {}
    std::string_view name() const override { return "deep-link"; }
    std::optional<int> start(AppHandle const& app, Json const& config) override;

    std::expected<void, Error> register_scheme(std::string_view scheme);
    bool is_registered(std::string_view scheme) { return m_schemes.is_registered(scheme); }
    std::vector<std::string> const& configured_schemes() const { return m_configured; }

    // Main thread.
    void emit_new_url(AppHandle const& app, std::string link);
    void page_listens(AppHandle const& app, std::string_view window, std::string_view event) override;

private:
    os::UrlSchemes& m_schemes;
    std::vector<std::string> m_configured;
    std::vector<std::string> m_held;
};

// RFC 3986: a letter, then letters, digits, "+", "-" or ".".
bool is_valid_scheme(std::string_view scheme);

}  // namespace tovi::framework::plugins
