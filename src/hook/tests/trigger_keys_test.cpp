#include "hook/trigger_keys.h"

#include <gtest/gtest.h>

namespace tovi::hook {

TEST(ParseHotkeyConfig, GivesPresetsCombinationsAndTheEmptyCombination)
{
    struct Case {
        std::string_view name, key;
        std::vector<std::string> modifiers;
        std::string display;
        bool legacy;
        std::string names_key;
    };
    Case const cases[] = {
        {"preset by name", "Left Ctrl", {}, "Left Ctrl", true, "Left Ctrl"},
        {"Globe preset", "Globe", {}, "Fn", true, "Fn"},
        {"key with modifiers", "A", {"Ctrl", "Shift"}, "Ctrl + Shift + A", false, "A"},
        {"preset name with modifiers", "Right Alt", {"Shift"}, "Shift", false, ""},
        {"lone modifier", "Ctrl", {}, "Ctrl", false, ""},
        {"lower-case letter", "a", {"Ctrl"}, "Ctrl", false, ""},
        {"nothing", "", {}, "None", false, ""},
        {"display name of BothAlt", "Alt (Both)", {}, "None", false, ""},
        {"display name of Globe", "Fn", {}, "None", false, ""},
        {"duplicate modifiers kept", "X", {"Ctrl", "Ctrl"}, "Ctrl + Ctrl + X", false, "X"},
        {"unknown modifier dropped", "F5", {"Hyper", "Alt"}, "Alt + F5", false, "F5"},
        {"word for a key", "Backquote", {"Meta"}, "Meta + `", false, "`"},
        {"character for a key", "`", {"Meta"}, "Meta + `", false, "`"},
        {"Space by word only", "Space", {"Alt"}, "Alt + Space", false, "Space"},
        {"modifiers only", "", {"Left Shift", "Right Ctrl"}, "Left Shift + Right Ctrl", false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const config = parse_hotkey_config(c.key, c.modifiers);
        EXPECT_EQ(hotkey_display_string(config), c.display);
        EXPECT_EQ(config.is_legacy(), c.legacy);
        EXPECT_EQ(hotkey_config_names(config).key, c.names_key);
    }
}

TEST(ParseHotkeyConfig, BackquoteWordAndCharacterAreTheSameKey)
{
    std::vector<std::string> const none;
    auto const by_word = parse_hotkey_config("Backquote", none);
    auto const by_character = parse_hotkey_config("`", none);
    EXPECT_EQ(by_word, by_character);
    ASSERT_TRUE(by_word.key);
    EXPECT_EQ(static_cast<int>(*by_word.key), 2);
    EXPECT_EQ(key_vk(*by_word.key), 192u);
}

TEST(TriggerKey, ValuesOutsideThePresetsReadAsRightAlt)
{
    EXPECT_EQ(trigger_from_value(2), TriggerKey::BothAlt);
    EXPECT_EQ(trigger_from_value(6), TriggerKey::RightAlt);
    EXPECT_EQ(trigger_from_value(200), TriggerKey::RightAlt);
    EXPECT_EQ(trigger_vks(TriggerKey::BothAlt), (std::pair<VirtualKey, VirtualKey>{164, 165}));
    EXPECT_FALSE(parse_trigger_name("rightalt"));
}

TEST(HotkeyKey, NamesAndVirtualKeysCoverEveryValue)
{
    EXPECT_EQ(key_name(HotkeyKey(9)), "A");
    EXPECT_EQ(key_vk(HotkeyKey(34)), 90u);
    EXPECT_EQ(key_name(HotkeyKey(35)), "0");
    EXPECT_EQ(key_vk(HotkeyKey(44)), 57u);
    EXPECT_EQ(key_name(HotkeyKey(56)), "F12");
    EXPECT_EQ(key_vk(HotkeyKey(56)), 123u);
}

}  // namespace tovi::hook
