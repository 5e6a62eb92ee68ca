#pragma once
// The tray icon of the gtk host, an application indicator. Main thread only.
//
// NOTE: an application indicator reports no clicks on the icon itself (the desktop opens the menu
// on any click), so on_icon_event is never called, show_menu_on_left_click cannot be honoured and
// the tooltip is shown as the indicator's title.

#include "base/error.h"
#include "framework/tray.h"

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tovi::framework::gtk {

class IndicatorTrays {
public:
    IndicatorTrays();
    ~IndicatorTrays();
    std::expected<void, Error> create(TrayConfig config);
    std::expected<void, Error> set_menu(std::string const& id, Menu menu);
    std::expected<void, Error> set_tooltip(std::string const& id, std::string const& tooltip);
    bool has(std::string const& id) const { return m_trays.contains(id); }
    // Why nothing shows the icon; none when a tray host runs. A tray made without a session bus
    // has no indicator at all (the menu and tooltip are kept, nothing is shown).
    std::optional<std::string> not_shown(std::string const& id) const { return has(id) ? m_not_shown : std::nullopt; }

private:
    struct Tray;
    std::map<std::string, std::unique_ptr<Tray>> m_trays;
    std::string m_icon_folder;
    std::optional<std::string> m_not_shown;
};

}  // namespace tovi::framework::gtk
