#pragma once
// Simulated applications for the focus module's tests: a process name, window class and title
// around one focused UI Automation element.

#include "os/sim/desktop.h"

#include <string>

namespace tovi::focus::test {

inline sim::AppBlueprint app_with(sim::UiaNode focused, std::string process = "notepad.exe",
                                  std::string window_class = "Notepad", std::string title = "Untitled")
{
    auto blueprint = sim::edit_box("pick me", 0, 4);
    blueprint.image_path = R"(C:\Apps\)" + process;
    blueprint.window_class = std::move(window_class);
    blueprint.title = std::move(title);
    focused.focused = true;
    blueprint.uia = sim::UiaNode{.control_type = os::uia::window_control_type_id,
                                 .class_name = blueprint.window_class,
                                 .keyboard_focusable = false,
                                 .children = {std::move(focused)}};
    return blueprint;
}

inline constexpr auto present = sim::UiaNode::Pattern::Present;
inline constexpr int custom_control = 50025;
inline constexpr int group_control = 50026;

// COM initialised on the calling thread for a scope.
struct Com {
    explicit Com(os::UiAutomation& automation) : automation(automation)
    {
        automation.co_initialize(os::Apartment::SingleThreaded);
    }
    ~Com() { automation.co_uninitialize(); }
    os::UiAutomation& automation;
};

}  // namespace tovi::focus::test
