#include "hook/hotkey_commands.h"

#include "hook/hotkey_state.h"
#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

namespace tovi::hook {
namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

class HotkeyCommands : public ::testing::Test {
protected:
    HotkeyCommands() { reset_hotkey_globals(); }
    ~HotkeyCommands() override { reset_hotkey_globals(); }

    EmitEvent recorder()
    {
        return [this](std::string_view event, nlohmann::ordered_json payload) {
            events.emplace_back(std::string(event), payload.dump());
        };
    }
    ComboConfig combo() { return **hotkey_globals().combo_config.lock(); }

    log::test::LogCapture log;
    Events events;
};

TEST_F(HotkeyCommands, StartsAsTheRightAltPreset)
{
    EXPECT_EQ(get_hotkey_config().dump(),
              R"({"display_name":"Right Alt","is_legacy":true,"key":"Right Alt","modifiers":[]})");
    EXPECT_EQ(get_trigger_key(), "RightAlt");
    EXPECT_EQ(hotkey_globals().primary_vk, 165u);
}

TEST_F(HotkeyCommands, PresetConfigSetsLegacyKeysAndAnnouncesTheTrigger)
{
    set_hotkey_config("Left Ctrl", {}, recorder());
    EXPECT_EQ(hotkey_globals().primary_vk, 162u);
    EXPECT_EQ(hotkey_globals().secondary_vk, 0u);
    EXPECT_TRUE(combo().legacy_mode);
    EXPECT_EQ(events, (Events{{"hotkey-config-changed", R"({"key":"Left Ctrl","modifiers":[]})"},
                              {"trigger-key-changed", R"("LeftCtrl")"}}));
    EXPECT_EQ(get_trigger_key(), "LeftCtrl");
}

TEST_F(HotkeyCommands, CombinationSetsComboKeysAndKeepsTheLastPreset)
{
    set_trigger_key("LeftAlt", recorder());
    events.clear();
    (*hotkey_globals().pressed_keys.lock())->push_back(65);

    set_hotkey_config("A", {"Ctrl", "Shift"}, recorder());
    auto const applied = combo();
    EXPECT_EQ(applied.trigger_vk, 65u);
    EXPECT_EQ(applied.modifier_vks, (std::vector<ModifierKeys>{{162, 163}, {160, 161}}));
    EXPECT_FALSE(applied.legacy_mode);
    EXPECT_EQ(hotkey_globals().primary_vk, 0u);
    EXPECT_TRUE((*hotkey_globals().pressed_keys.lock())->empty());
    EXPECT_EQ(events, (Events{{"hotkey-config-changed", R"({"key":"A","modifiers":["Ctrl","Shift"]})"}}));
    EXPECT_EQ(get_trigger_key(), "LeftAlt");
    EXPECT_TRUE(
        log.logged("[HookWindows] Setting hotkey combo: trigger_vk=0x41, modifier_vks=[(162, 163), (160, 161)], "
                   "display=Ctrl + Shift + A"));
    EXPECT_TRUE(log.logged("[Hotkey] Setting hotkey config: Ctrl + Shift + A (is_legacy=false, is_combo=true)"));
}

TEST_F(HotkeyCommands, SetTriggerKeyValidatesTheExactName)
{
    EXPECT_EQ(set_trigger_key("rightalt", recorder()).error(),
              "Invalid trigger key: rightalt. Valid values: RightAlt, LeftAlt, BothAlt, RightCtrl, LeftCtrl, Globe");
    EXPECT_TRUE(events.empty());

    (*hotkey_globals().pressed_keys.lock())->push_back(164);
    ASSERT_TRUE(set_trigger_key("BothAlt", recorder()));
    EXPECT_EQ(hotkey_globals().primary_vk, 164u);
    EXPECT_EQ(hotkey_globals().secondary_vk, 165u);
    EXPECT_EQ((*hotkey_globals().pressed_keys.lock())->size(), 1u);  // presets leave it alone
    EXPECT_EQ(events, (Events{{"trigger-key-changed", R"("BothAlt")"}}));
    EXPECT_EQ(get_trigger_key_display_name(), "Alt (Both)");
    EXPECT_TRUE(log.logged("[HookWindows] Setting hotkey (legacy): primary=0xA4, secondary=0xA5"));
}

TEST_F(HotkeyCommands, PoisonedConfigReadsAsDefaultAndWritesAreSkipped)
{
    hotkey_globals().hotkey_config.poison();
    hotkey_globals().combo_config.poison();
    set_hotkey_config("B", {"Alt"}, recorder());
    EXPECT_EQ(load_hotkey_config(), HotkeyConfig::preset(TriggerKey::RightAlt));
    EXPECT_EQ(hotkey_globals().primary_vk, 0u);  // the atomics are still written
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(HotkeyCommands, EnabledFlagIsOnlyStored)
{
    set_hotkey_enabled(false);
    EXPECT_FALSE(is_hotkey_enabled());
    EXPECT_EQ(hotkey_globals().primary_vk, 165u);
    EXPECT_TRUE(log.logged("[Hotkey] Setting enabled: false"));
}

}  // namespace
}  // namespace tovi::hook
