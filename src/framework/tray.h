#pragma once
// The notification-area icon: what the program describes, and what the host reports back.
// Tray handlers run on the main thread.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tovi::framework {

struct RgbaImage {
    std::vector<std::uint8_t> rgba = {};  // width x height x 4 bytes, rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool valid() const { return width > 0 && height > 0 && rgba.size() == std::size_t{width} * height * 4; }
};

struct MenuItem {
    std::string id = {};
    std::string text = {};
    bool enabled = true;
};

struct CheckMenuItem {
    std::string id = {};
    std::string text = {};
    bool enabled = true;
    bool checked = false;
};

struct MenuSeparator {};
struct Submenu;
using MenuEntry = std::variant<MenuItem, CheckMenuItem, MenuSeparator, Submenu>;

struct Submenu {
    std::string text = {};
    bool enabled = true;
    std::vector<MenuEntry> items = {};
};

using Menu = std::vector<MenuEntry>;

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Down, Up };

struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Click;
    MouseButton button = MouseButton::Left;
    MouseButtonState button_state = MouseButtonState::Up;
};

struct TrayConfig {
    std::string id = {};
    RgbaImage icon = {};
    std::string tooltip = {};
    Menu menu = {};
    bool show_menu_on_left_click = true;
    std::function<void(std::string const& menu_id)> on_menu_event = {};
    std::function<void(TrayIconEvent const&)> on_icon_event = {};
};

// Shared by the hosts, so both refuse the same trays in the same words.
std::expected<void, Error> check_new_tray(TrayConfig const& config, bool id_taken);
Error unknown_tray(std::string const& id);

}  // namespace tovi::framework
