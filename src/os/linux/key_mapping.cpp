#include "os/linux/key_mapping.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tovi::os::lnx {
namespace {

struct VkKeysym {
    std::uint32_t vk;
    KeySym keysym;
};

// Keys outside the letter, digit, function-key and keypad-digit runs. The first entry of a vk is
// what injection presses; every entry maps its keysym back.
constexpr VkKeysym named_keys[] = {
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x09, XK_ISO_Left_Tab},
    {0x0C, XK_Clear},
    {0x0D, XK_Return},
    {0x0D, XK_KP_Enter},
    {0x10, XK_Shift_L},
    {0x11, XK_Control_L},
    {0x12, XK_Alt_L},
    {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x21, XK_KP_Prior},
    {0x22, XK_Next},
    {0x22, XK_KP_Next},
    {0x23, XK_End},
    {0x23, XK_KP_End},
    {0x24, XK_Home},
    {0x24, XK_KP_Home},
    {0x25, XK_Left},
    {0x25, XK_KP_Left},
    {0x26, XK_Up},
    {0x26, XK_KP_Up},
    {0x27, XK_Right},
    {0x27, XK_KP_Right},
    {0x28, XK_Down},
    {0x28, XK_KP_Down},
    {0x2C, XK_Print},
    {0x2D, XK_Insert},
    {0x2D, XK_KP_Insert},
    {0x2E, XK_Delete},
    {0x2E, XK_KP_Delete},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
    {0xA4, XK_Meta_L},
    {0xA5, XK_Alt_R},
    {0xA5, XK_ISO_Level3_Shift},
    {0xA5, XK_Meta_R},
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
    {0xE2, XK_less},
};

// Kernel key numbers of the PC keyboard's extended keys and their set-1 scan codes.
constexpr std::pair<std::uint32_t, std::uint32_t> extended_keys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47}, {103, 0x48}, {104, 0x49}, {105, 0x4B},
    {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};

constexpr std::uint32_t last_plain_key = 88;  // F12; the kernel number equals the scan code up to here

}  // namespace

std::optional<KeySym> keysym_for_vk(std::uint32_t vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + (vk - 0x60);
    auto const found = std::ranges::find(named_keys, vk, &VkKeysym::vk);
    if (found == std::end(named_keys))
        return std::nullopt;
    return found->keysym;
}

std::vector<KeySym> keysyms_for_vk(std::uint32_t vk)
{
    std::vector<KeySym> keysyms;
    if (auto const first = keysym_for_vk(vk))
        keysyms.push_back(*first);
    for (auto const& entry : named_keys) {
        if (entry.vk == vk && std::ranges::find(keysyms, entry.keysym) == keysyms.end())
            keysyms.push_back(entry.keysym);
    }
    return keysyms;
}

std::uint32_t vk_for_keysym(KeySym keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + static_cast<std::uint32_t>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return 'A' + static_cast<std::uint32_t>(keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return '0' + static_cast<std::uint32_t>(keysym - XK_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return 0x70 + static_cast<std::uint32_t>(keysym - XK_F1);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return 0x60 + static_cast<std::uint32_t>(keysym - XK_KP_0);
    // Generic Shift/Ctrl/Alt entries come first but the hook reports sides: look from the end.
    for (auto entry = std::rbegin(named_keys); entry != std::rend(named_keys); ++entry) {
        if (entry->keysym == keysym)
            return entry->vk;
    }
    return 0;
}

ScanCode scan_for_keycode(KeyCode keycode)
{
    if (keycode < 8)
        return {};
    std::uint32_t const key = keycode - 8u;
    if (key <= last_plain_key)
        return {.code = key, .extended = false};
    auto const found = std::ranges::find(extended_keys, key, &std::pair<std::uint32_t, std::uint32_t>::first);
    if (found == std::end(extended_keys))
        return {};
    return {.code = found->second, .extended = true};
}

KeySym keysym_for_code_point(char32_t code_point)
{
    switch (code_point) {
    case U'\b': return XK_BackSpace;
    case U'\t': return XK_Tab;
    case U'\n':
    case U'\r': return XK_Return;
    default: break;
    }
    // Latin-1 keysyms equal their code points; every other character has the Unicode keysym range.
    if ((code_point >= 0x20 && code_point <= 0x7E) || (code_point >= 0xA0 && code_point <= 0xFF))
        return code_point;
    return 0x01000000 | code_point;
}

}  // namespace tovi::os::lnx
