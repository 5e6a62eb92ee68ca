#include "platform/windows/terminals.h"

#include <array>
#include <cctype>

namespace tovi::platform {
namespace {

constexpr std::size_t class_capacity = 256;  // UTF-16 units

struct Terminal {
    std::string_view window_class;  // compared without regard to case
    PasteKeys paste_keys;
};

// Windows' console hosts and terminals by their window class; X terminals by the class part of
// WM_CLASS. xterm and rxvt paste only the primary selection from the keyboard (Shift+Insert), never
// the clipboard.
constexpr std::array terminals = {
    Terminal{"ConsoleWindowClass", PasteKeys::CtrlV},
    Terminal{"CASCADIA_HOSTING_WINDOW_CLASS", PasteKeys::CtrlV},
    Terminal{"VirtualConsoleClass", PasteKeys::CtrlV},
    Terminal{"mintty", PasteKeys::ShiftInsert},
    Terminal{"PuTTY", PasteKeys::ShiftInsert},
    Terminal{"XTerm", PasteKeys::None},
    Terminal{"UXTerm", PasteKeys::None},
    Terminal{"URxvt", PasteKeys::None},
    Terminal{"Rxvt", PasteKeys::None},
    Terminal{"Alacritty", PasteKeys::CtrlShiftV},
    Terminal{"Gnome-terminal", PasteKeys::CtrlShiftV},
    Terminal{"konsole", PasteKeys::CtrlShiftV},
    Terminal{"Xfce4-terminal", PasteKeys::CtrlShiftV},
    Terminal{"Mate-terminal", PasteKeys::CtrlShiftV},
    Terminal{"Lxterminal", PasteKeys::CtrlShiftV},
    Terminal{"qterminal", PasteKeys::CtrlShiftV},
    Terminal{"Tilix", PasteKeys::CtrlShiftV},
    Terminal{"Terminator", PasteKeys::CtrlShiftV},
    Terminal{"kitty", PasteKeys::CtrlShiftV},
    Terminal{"org.wezfurlong.wezterm", PasteKeys::CtrlShiftV},
    Terminal{"foot", PasteKeys::CtrlShiftV},
    Terminal{"footclient", PasteKeys::CtrlShiftV},
    Terminal{"st-256color", PasteKeys::CtrlShiftV},
    Terminal{"St", PasteKeys::CtrlShiftV},
    Terminal{"Sakura", PasteKeys::CtrlShiftV},
    Terminal{"Guake", PasteKeys::CtrlShiftV},
    Terminal{"Tilda", PasteKeys::CtrlShiftV},
    Terminal{"terminology", PasteKeys::CtrlShiftV},
    Terminal{"com.mitchellh.ghostty", PasteKeys::CtrlShiftV},
};

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<PasteKeys> terminal_paste_keys(std::string_view window_class)
{
    for (auto const& terminal : terminals)
        if (same_ignoring_case(window_class, terminal.window_class))
            return terminal.paste_keys;
    return std::nullopt;
}

std::optional<PasteKeys> terminal_of(os::WindowSystem& windows, os::WindowHandle window)
{
    if (window == os::no_window)
        return std::nullopt;
    return terminal_paste_keys(windows.class_name(window, class_capacity));
}

std::string_view paste_keys_name(PasteKeys keys)
{
    switch (keys) {
    case PasteKeys::CtrlV: return "Ctrl+V";
    case PasteKeys::CtrlShiftV: return "Ctrl+Shift+V";
    case PasteKeys::ShiftInsert: return "Shift+Insert";
    case PasteKeys::None: return "no key";
    }
    return "no key";
}

}  // namespace tovi::platform
