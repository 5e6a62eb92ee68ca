#include "os/linux/key_mapping.h"

#include "os/win32.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace tovi::os::lnx {
namespace {

struct MappedKey {
    std::uint32_t vk;
    KeySym pressed;  // what injecting the vk presses
};

TEST(KeyMapping, VirtualKeysPressTheirKeysymsAndComeBackFromThem)
{
    MappedKey const keys[] = {
        {'A', XK_a},
        {'Z', XK_z},
        {'0', XK_0},
        {'9', XK_9},
        {0x70, XK_F1},
        {vk::f10, XK_F10},
        {0x87, XK_F24},
        {0x60, XK_KP_0},
        {vk::back, XK_BackSpace},
        {vk::tab, XK_Tab},
        {vk::enter, XK_Return},
        {vk::escape, XK_Escape},
        {vk::space, XK_space},
        {0x25, XK_Left},
        {0x2E, XK_Delete},
        {vk::left_win, XK_Super_L},
        {vk::right_win, XK_Super_R},
        {vk::left_shift, XK_Shift_L},
        {vk::right_shift, XK_Shift_R},
        {vk::left_control, XK_Control_L},
        {vk::right_control, XK_Control_R},
        {vk::left_menu, XK_Alt_L},
        {vk::right_menu, XK_Alt_R},
        {0xBA, XK_semicolon},
        {0xC0, XK_grave},
        {0xDE, XK_apostrophe},
    };
    for (auto const& key : keys) {
        SCOPED_TRACE(key.vk);
        EXPECT_EQ(keysym_for_vk(key.vk), key.pressed);
        EXPECT_EQ(vk_for_keysym(key.pressed), key.vk);
    }
}

TEST(KeyMapping, GenericModifiersPressTheLeftKeyAndTheHookReportsSides)
{
    EXPECT_EQ(keysym_for_vk(vk::shift), XK_Shift_L);
    EXPECT_EQ(keysym_for_vk(vk::control), XK_Control_L);
    EXPECT_EQ(keysym_for_vk(vk::menu), XK_Alt_L);
    EXPECT_EQ(vk_for_keysym(XK_Shift_L), vk::left_shift);
    EXPECT_EQ(vk_for_keysym(XK_Control_L), vk::left_control);
    EXPECT_EQ(vk_for_keysym(XK_Alt_L), vk::left_menu);
}

TEST(KeyMapping, KeysymsOfOtherLevelsAndLayoutsMapToTheSameKey)
{
    struct Case {
        KeySym keysym;
        std::uint32_t vk;
    } const cases[] = {
        {XK_Q, 'Q'},
        {XK_ISO_Level3_Shift, vk::right_menu},
        {XK_Meta_R, vk::right_menu},
        {XK_ISO_Left_Tab, vk::tab},
        {XK_KP_Enter, vk::enter},
        {XK_KP_Home, 0x24},
        {XK_dead_acute, 0},
        {XK_eacute, 0},
        {0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(vk_for_keysym(c.keysym), c.vk);
    }
    EXPECT_EQ(keysyms_for_vk(vk::right_menu), (std::vector<KeySym>{XK_Alt_R, XK_ISO_Level3_Shift, XK_Meta_R}));
    EXPECT_EQ(keysyms_for_vk(vk::left_shift), std::vector<KeySym>{XK_Shift_L});
    EXPECT_TRUE(keysyms_for_vk(0xFF).empty());
    EXPECT_FALSE(keysym_for_vk(0));
    EXPECT_FALSE(keysym_for_vk(0xFF));
}

TEST(KeyMapping, EvdevKeycodesGiveThePcScanCodes)
{
    struct Case {
        KeyCode keycode;
        ScanCode scan;
    } const cases[] = {
        {9, {0x01, false}},   // Escape
        {38, {0x1E, false}},  // A
        {50, {0x2A, false}},  // left Shift
        {64, {0x38, false}},  // left Alt
        {96, {0x58, false}},  // F12
        {108, {0x38, true}},  // right Alt
        {105, {0x1D, true}},  // right Ctrl
        {104, {0x1C, true}},  // keypad Enter
        {113, {0x4B, true}},  // Left
        {133, {0x5B, true}},  // left Super
        {7, {}},              // below X's range
        {255, {}},            // nothing on a PC keyboard
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int{c.keycode});
        EXPECT_EQ(scan_for_keycode(c.keycode), c.scan);
    }
}

TEST(KeyMapping, CharactersUseLatin1KeysymsOrTheUnicodeRange)
{
    EXPECT_EQ(keysym_for_code_point(U'a'), XK_a);
    EXPECT_EQ(keysym_for_code_point(U'é'), XK_eacute);
    EXPECT_EQ(keysym_for_code_point(U'✓'), 0x01002713u);
    EXPECT_EQ(keysym_for_code_point(U'😀'), 0x0101F600u);
    EXPECT_EQ(keysym_for_code_point(U'\n'), XK_Return);
    EXPECT_EQ(keysym_for_code_point(U'\t'), XK_Tab);
}

}  // namespace
}  // namespace tovi::os::lnx
