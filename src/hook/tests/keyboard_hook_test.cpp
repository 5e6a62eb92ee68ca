#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "log/testing/log_capture.h"
#include "os/sim/desktop.h"
#include "os/sim/tests/hook_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>

namespace tovi::hook {
namespace {

using namespace std::chrono_literals;
using os::vk::left_control, os::vk::right_control, os::vk::right_menu, os::vk::left_menu, os::vk::left_shift,
    os::vk::key_a;

// The hook procedure installed on a simulated desktop, with the channel's receiving end.
struct HookBed {
    log::test::LogCapture log;
    sim::Desktop desk;
    sim::App& app = desk.launch_focused(sim::edit_box());
    std::optional<HookEventReceiver> receiver;
    std::optional<sim::test::HookThread> thread;

    explicit HookBed(std::optional<HotkeyConfig> config = std::nullopt)
    {
        reset_hook_globals();
        reset_hotkey_globals();
        if (config)
            set_hotkey(*config);
        auto [sender, events] = hook_event_channel();
        (*hook_globals().event_sender.lock())->emplace(sender);
        receiver.emplace(std::move(events));
        thread.emplace(desk.keyboard_hook(), [this](os::KeyEvent const& event) {
            return hook_proc({desk.input(), desk.windows(), desk.clock()}, event);
        });
    }
    ~HookBed()
    {
        thread.reset();
        reset_hook_globals();
    }

    std::vector<HookEvent> events()
    {
        std::vector<HookEvent> drained;
        for (;;) {
            auto received = receiver->receive_until(desk.clock(), desk.clock().steady_now());
            if (received.status != HookEventReceiver::Status::Event)
                return drained;
            drained.push_back(received.event);
        }
    }
    void hold(std::uint32_t vk, std::chrono::milliseconds held, int repeats = 1)
    {
        desk.input().key_down(vk, repeats);
        desk.clock().advance(held);
        desk.input().key_up(vk);
    }
    // Key codes of what reached the focused application.
    std::vector<std::uint32_t> app_keys() const
    {
        std::vector<std::uint32_t> keys;
        for (auto const& received : app.received())
            keys.push_back(received.code);
        return keys;
    }
    std::vector<os::KeyInput> injected()
    {
        std::vector<os::KeyInput> all;
        for (auto const& injection : desk.input().injections())
            all.insert(all.end(), injection.events.begin(), injection.events.end());
        return all;
    }
};

os::KeyInput marked(std::uint16_t vk, std::uint32_t flags)
{
    return {.vk = vk, .scan = 0, .flags = flags, .time = 0, .extra_info = os::INJECTION_MARKER};
}

TEST(KeyboardHook, PresetPressIsSwallowedAndReportedOnce)
{
    HookBed bed;
    bed.hold(right_menu, 1000ms, /*repeats=*/5);
    EXPECT_TRUE(bed.app_keys().empty());
    EXPECT_EQ(bed.events(), (std::vector{HookEvent::hotkey_down(), HookEvent::hotkey_up(1000, false)}));
    EXPECT_EQ(hook_globals().hook_state, HookState::Idle);
    EXPECT_TRUE(bed.log.logged("[HookWindows] Hotkey DOWN: vk=0xA5, state: IDLE -> ACTIVE, sending HotkeyDown"));
    EXPECT_TRUE(
        bed.log.logged("[HookWindows] Hotkey UP: vk=0xA5, held=1000ms, by_frontend=false, state: ACTIVE -> IDLE"));
}

TEST(KeyboardHook, ShortCtrlTapIsGivenBackToTheApplication)
{
    struct Case {
        std::string_view name;
        TriggerKey trigger;
        std::chrono::milliseconds held;
        std::vector<os::KeyInput> injected;
    };
    std::uint16_t const rctrl = right_control, lctrl = left_control;
    Case const cases[] = {
        {"right ctrl 150 ms",
         TriggerKey::RightCtrl,
         150ms,
         {marked(rctrl, os::keyeventf::extended_key),
          marked(rctrl, os::keyeventf::extended_key | os::keyeventf::key_up)}},
        {"left ctrl 150 ms", TriggerKey::LeftCtrl, 150ms, {marked(lctrl, 0), marked(lctrl, os::keyeventf::key_up)}},
        {"left ctrl 250 ms", TriggerKey::LeftCtrl, 250ms, {}},
        {"right alt 150 ms", TriggerKey::RightAlt, 150ms, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HookBed bed(HotkeyConfig::preset(c.trigger));
        auto const vk = trigger_vks(c.trigger).first;
        bed.hold(vk, c.held);
        EXPECT_EQ(bed.injected(), c.injected);
        // The marked tap passes the hook and reaches the application; the physical key never does.
        EXPECT_EQ(bed.app_keys().size(), c.injected.size());
        EXPECT_EQ(bed.events().size(), 2u);
    }
}

TEST(KeyboardHook, InjectedTriggerPassesWithoutAnEvent)
{
    for (bool lower_integrity : {false, true}) {
        HookBed bed;
        os::KeyInput const tap[] = {{.vk = right_menu}, {.vk = right_menu, .flags = os::keyeventf::key_up}};
        bed.desk.input().inject_from_other_program(tap, lower_integrity);
        EXPECT_EQ(bed.app_keys(), (std::vector<std::uint32_t>{right_menu, right_menu}));
        EXPECT_TRUE(bed.events().empty());
    }
}

TEST(KeyboardHook, OwnWindowKeepsTheKeyAndFrontendPressesEndThere)
{
    HookBed bed;
    bed.desk.focus_own_window("main");
    bed.hold(right_menu, 100ms);
    EXPECT_TRUE(bed.events().empty()) << "the web UI handles the key in our own windows";

    // The web UI started a recording; the key goes up in our window: reset quietly.
    set_state_recording_by_frontend(bed.desk.clock());
    bed.desk.input().key_down(right_menu);
    bed.desk.input().key_up(right_menu);
    EXPECT_TRUE(bed.events().empty());
    EXPECT_EQ(hook_globals().hook_state, HookState::Idle);
    EXPECT_TRUE(bed.log.logged("UP in our window — resetting ACTIVE state and passing through"));
}

TEST(KeyboardHook, HookStartedPressReleasedInOwnWindowStillEnds)
{
    HookBed bed;
    bed.desk.input().key_down(right_menu);
    bed.desk.focus_own_window("main");
    bed.desk.clock().advance(700ms);
    bed.desk.input().key_up(right_menu);
    EXPECT_EQ(bed.events(), (std::vector{HookEvent::hotkey_down(), HookEvent::hotkey_up(700, false)}));
    EXPECT_EQ(bed.desk.input().async_key_state(right_menu), 0);
}

TEST(KeyboardHook, FrontendRecordingReleasedElsewhereIsReportedAndPassed)
{
    HookBed bed;
    bed.desk.focus_own_window("main");
    bed.desk.input().key_down(right_menu);  // the web UI sees it and starts the recording
    set_state_recording_by_frontend(bed.desk.clock());
    bed.desk.focus(bed.app);
    bed.desk.clock().advance(2s);
    bed.desk.input().key_up(right_menu);
    EXPECT_EQ(bed.events(), (std::vector{HookEvent::hotkey_up(2000, true)}));
    EXPECT_EQ(bed.app_keys(), (std::vector<std::uint32_t>{right_menu}));
    EXPECT_EQ(bed.desk.input().async_key_state(right_menu), 0);
}

TEST(KeyboardHook, KeyUpPassesWhenItsKeyDownWasNotSwallowed)
{
    HookBed bed;
    bed.desk.focus_own_window("main");
    bed.desk.input().key_down(right_menu);
    bed.desk.focus(bed.app);
    bed.desk.input().key_up(right_menu);
    EXPECT_EQ(bed.desk.input().async_key_state(right_menu), 0) << "Alt left held down";
    EXPECT_TRUE(bed.events().empty());

    // A swallowed key-down whose press was reset meanwhile: its key-up stays swallowed.
    bed.desk.input().key_down(right_menu);
    reset_all_state();
    bed.desk.input().key_up(right_menu);
    EXPECT_TRUE(bed.app_keys().size() == 1u);
    EXPECT_EQ(bed.events(), (std::vector{HookEvent::hotkey_down()}));
}

TEST(KeyboardHook, CombinationReleasesTheModifiersItHeld)
{
    struct Case {
        std::string_view name;
        std::vector<std::string> modifiers;
        std::vector<std::uint32_t> held;
        std::vector<os::KeyInput> injected;
    };
    Case const cases[] = {
        {"Ctrl+Shift+A",
         {"Ctrl", "Shift"},
         {left_control, left_shift},
         {marked(left_control, os::keyeventf::key_up), marked(left_shift, os::keyeventf::key_up)}},
        {"Alt+A",
         {"Alt"},
         {left_menu},
         {marked(os::vk::control, 0), marked(os::vk::control, os::keyeventf::key_up),
          marked(left_menu, os::keyeventf::key_up)}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HookBed bed(parse_hotkey_config("A", c.modifiers));
        for (auto vk : c.held)
            bed.desk.input().key_down(vk);
        bed.hold(key_a, 600ms);
        EXPECT_EQ(bed.events(), (std::vector{HookEvent::hotkey_down(), HookEvent::hotkey_up(600, false)}));
        EXPECT_EQ(bed.injected(), c.injected);
        for (auto vk : c.held)
            EXPECT_EQ(bed.desk.input().async_key_state(vk), 0) << vk;
        auto const keys = bed.app_keys();
        EXPECT_EQ(std::ranges::count(keys, key_a), 0) << "the A key never reaches the application";
        for (auto vk : c.held)
            bed.desk.input().key_up(vk);  // the real key-ups later pass
        EXPECT_TRUE(bed.events().empty());
    }
}

TEST(KeyboardHook, ComboKeyReleasedInOwnWindowLeavesNoPressedKeyBehind)
{
    HookBed bed(parse_hotkey_config("A", std::vector<std::string>{"Ctrl"}));
    bed.desk.input().key_down(left_control);  // recorded outside
    bed.desk.focus_own_window("main");
    bed.desk.input().key_up(left_control);
    bed.desk.focus(bed.app);
    bed.desk.input().tap(key_a);
    EXPECT_TRUE(bed.events().empty()) << "A alone must not complete Ctrl+A";
    EXPECT_TRUE((*hotkey_globals().pressed_keys.lock())->empty());
}

TEST(KeyboardHook, ReleaseHelpers)
{
    HookBed bed;
    EXPECT_FALSE(ensure_hotkey_released(bed.desk.input(), bed.desk.clock()));
    EXPECT_TRUE(bed.injected().empty());

    set_state_recording_by_frontend(bed.desk.clock());
    force_release_hotkey(bed.desk.input());
    EXPECT_EQ(hook_globals().hook_state, HookState::Idle);
    EXPECT_EQ(bed.injected(), (std::vector{marked(right_menu, os::keyeventf::key_up | os::keyeventf::extended_key)}));
    EXPECT_TRUE(bed.log.logged("[HookWindows] State reset: ACTIVE -> IDLE"));
}

TEST(KeyboardHook, StuckComboModifierIsReleasedWithAMenuGuard)
{
    HookBed bed(parse_hotkey_config("A", std::vector<std::string>{"Alt"}));
    bed.desk.input().key_down(left_menu);  // the combination is incomplete: the key reaches the application
    auto released =
        std::async(std::launch::async, [&] { return ensure_hotkey_released(bed.desk.input(), bed.desk.clock()); });
    // It pauses 20 ms on the clock after the key-ups; move the clock until it returns (watchdog: 5 s).
    for (int step = 0; step < 5000 && released.wait_for(1ms) != std::future_status::ready; ++step)
        bed.desk.clock().advance(5ms);
    ASSERT_EQ(released.wait_for(0ms), std::future_status::ready);
    EXPECT_TRUE(released.get());
    EXPECT_EQ(bed.injected(), (std::vector{marked(os::vk::control, 0), marked(os::vk::control, os::keyeventf::key_up),
                                           marked(left_menu, os::keyeventf::key_up)}));
    EXPECT_EQ(bed.desk.input().async_key_state(left_menu), 0);
}

TEST(KeyboardHook, StopWithoutThreadSaysSo)
{
    log::test::LogCapture log;
    sim::Desktop desk;
    reset_hook_globals();
    stop_hook(desk.keyboard_hook());
    EXPECT_TRUE(log.logged("[HookWindows] No hook thread running"));
}

TEST(KeyboardHook, StartAndStopTheHookThread)
{
    log::test::LogCapture log;
    sim::Desktop desk;
    reset_hook_globals();
    auto receiver = start_hook(desk, desk.clock());
    EXPECT_TRUE(desk.keyboard_hook().await_message_loop());
    stop_hook(desk.keyboard_hook());
    join_hook_thread(desk.keyboard_hook());
    auto first = receiver.receive();
    EXPECT_EQ(first.event, HookEvent::hook_installed());
    EXPECT_EQ(receiver.receive().status, HookEventReceiver::Status::Closed);
    EXPECT_FALSE(desk.keyboard_hook().installed());
}

TEST(KeyboardHook, RestartedHookForgetsWhatTheOldOneSwallowed)
{
    log::test::LogCapture log;
    sim::Desktop desk;
    auto& app = desk.launch_focused(sim::edit_box());
    reset_hook_globals();
    reset_hotkey_globals();
    auto const restart = [&] {
        stop_hook(desk.keyboard_hook());
        join_hook_thread(desk.keyboard_hook());
    };
    auto first = start_hook(desk, desk.clock());
    ASSERT_TRUE(desk.keyboard_hook().await_message_loop());
    desk.input().key_down(right_menu);  // swallowed by the first hook
    restart();
    desk.input().key_up(right_menu);    // no hook: the release reaches the application
    desk.input().key_down(right_menu);  // ...and so does the next press
    auto second = start_hook(desk, desk.clock());
    ASSERT_TRUE(desk.keyboard_hook().await_message_loop());
    desk.input().key_up(right_menu);  // the new hook never saw this key go down
    EXPECT_EQ(desk.input().async_key_state(right_menu), 0) << "Right Alt left held down system-wide";
    EXPECT_EQ(app.received().back().code, right_menu);
    restart();
    reset_hook_globals();
}

// Where keys must be grabbed ahead of time, the running hook is told the keys of each hotkey set
// while it runs; after it has ended, nothing more.
TEST(KeyboardHook, RunningHookIsToldTheKeysItMaySwallow)
{
    log::test::LogCapture log;
    sim::Desktop desk;
    reset_hook_globals();
    reset_hotkey_globals();
    auto receiver = start_hook(desk, desk.clock());
    ASSERT_TRUE(desk.keyboard_hook().await_message_loop());
    EXPECT_EQ(desk.keyboard_hook().swallowable_keys(), (std::vector<std::uint32_t>{right_menu}));

    struct Case {
        char const* name;
        HotkeyConfig config;
        std::vector<std::uint32_t> keys;
    };
    std::vector<std::string> const ctrl_shift{"Ctrl", "Shift"}, left_ctrl_left_alt{"Left Ctrl", "Left Alt"};
    Case const cases[] = {
        {"both Alt keys", HotkeyConfig::preset(TriggerKey::BothAlt), {left_menu, right_menu}},
        {"a key with either-side modifiers",
         parse_hotkey_config("A", ctrl_shift),
         {left_control, right_control, left_shift, os::vk::right_shift, key_a}},
        {"modifiers alone", parse_hotkey_config("Left Alt", left_ctrl_left_alt), {left_control, left_menu}},
        {"a preset with no key here", HotkeyConfig::preset(TriggerKey::Globe), {}},
        {"back to a one-key preset", HotkeyConfig::preset(TriggerKey::RightCtrl), {right_control}},
    };
    for (auto const& c : cases) {
        set_hotkey(c.config);
        EXPECT_EQ(desk.keyboard_hook().swallowable_keys(), c.keys) << c.name;
    }

    stop_hook(desk.keyboard_hook());
    join_hook_thread(desk.keyboard_hook());
    set_hotkey(HotkeyConfig::preset(TriggerKey::LeftAlt));
    EXPECT_EQ(desk.keyboard_hook().swallowable_keys(), (std::vector<std::uint32_t>{right_control}));
    reset_hotkey_globals();
}

TEST(KeyboardHook, FailedInstallIsReported)
{
    sim::Desktop desk;
    reset_hook_globals();
    desk.keyboard_hook().fail_next_install(Error("Access is denied."));
    auto receiver = start_hook(desk, desk.clock());
    EXPECT_EQ(receiver.receive().event, HookEvent::hook_failed());
    join_hook_thread(desk.keyboard_hook());
    EXPECT_TRUE(hook_globals().hook_failed);
}

TEST(HookEvent, DebugText)
{
    EXPECT_EQ(debug_text(HookEvent::hotkey_up(12, true)), "HotkeyUp { held_ms: 12, by_frontend: true }");
    EXPECT_EQ(debug_text(HookEvent::hotkey_down()), "HotkeyDown");
}

}  // namespace
}  // namespace tovi::hook
