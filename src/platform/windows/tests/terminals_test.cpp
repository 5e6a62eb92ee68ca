#include "platform/windows/terminals.h"

#include <gtest/gtest.h>

namespace tovi::platform {
namespace {

TEST(TerminalPasteKeys, KnowsTerminalsByTheirWindowClass)
{
    struct Case {
        std::string_view window_class;
        std::optional<PasteKeys> keys;
    };
    Case const cases[] = {
        {"XTerm", PasteKeys::None},
        {"UXTerm", PasteKeys::None},
        {"URxvt", PasteKeys::None},
        {"Gnome-terminal", PasteKeys::CtrlShiftV},
        {"konsole", PasteKeys::CtrlShiftV},
        {"Xfce4-terminal", PasteKeys::CtrlShiftV},
        {"kitty", PasteKeys::CtrlShiftV},
        {"Alacritty", PasteKeys::CtrlShiftV},
        {"org.wezfurlong.wezterm", PasteKeys::CtrlShiftV},
        {"st-256color", PasteKeys::CtrlShiftV},
        {"xterm", PasteKeys::None},  // case does not matter: some set only the instance name's case
        {"ConsoleWindowClass", PasteKeys::CtrlV},
        {"CASCADIA_HOSTING_WINDOW_CLASS", PasteKeys::CtrlV},
        {"PuTTY", PasteKeys::ShiftInsert},
        {"mintty", PasteKeys::ShiftInsert},
        // Not terminals: editors, browsers, nothing; a name that only contains a terminal's.
        {"Xedit", std::nullopt},
        {"Chromium", std::nullopt},
        {"Notepad", std::nullopt},
        {"", std::nullopt},
        {"XTerminal", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(terminal_paste_keys(c.window_class), c.keys) << c.window_class;
}

}  // namespace
}  // namespace tovi::platform
