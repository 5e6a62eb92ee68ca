#include "os/sim/desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

namespace tovi::sim {
namespace {

using namespace std::chrono_literals;

// COM initialised on the calling thread for the test's duration.
struct Com {
    explicit Com(os::UiAutomation& automation) : automation(automation)
    {
        EXPECT_EQ(automation.co_initialize(os::Apartment::SingleThreaded), os::hr::s_ok);
    }
    ~Com() { automation.co_uninitialize(); }
    os::UiAutomation& automation;
};

std::unique_ptr<os::UiaElement> focused(Desktop& desk)
{
    auto automation = desk.ui_automation().create_automation();
    EXPECT_TRUE(automation);
    auto element = (*automation)->focused_element();
    EXPECT_TRUE(element);
    return element ? std::move(*element) : nullptr;
}

AppBlueprint focused_on(UiaNode node)
{
    auto blueprint = edit_box("abc");
    node.focused = true;
    blueprint.uia = UiaNode{.control_type = os::uia::window_control_type_id, .children = {node}};
    return blueprint;
}

TEST(SimUiAutomation, ComInitialisationIsCountedPerThread)
{
    Desktop desk;
    auto& automation = desk.ui_automation();
    EXPECT_FALSE(automation.create_automation()) << "without COM";
    EXPECT_EQ(automation.create_automation().error().code, os::hr::co_e_not_initialized);

    EXPECT_EQ(automation.co_initialize(os::Apartment::SingleThreaded), os::hr::s_ok);
    EXPECT_EQ(automation.co_initialize(os::Apartment::SingleThreaded), os::hr::s_false);
    EXPECT_EQ(automation.co_initialize(os::Apartment::MultiThreaded), os::hr::rpc_e_changed_mode);
    EXPECT_TRUE(automation.create_automation());
    EXPECT_FALSE(automation.com_balanced());
    automation.co_uninitialize();
    automation.co_uninitialize();
    EXPECT_TRUE(automation.com_balanced());
    automation.co_uninitialize();
    EXPECT_FALSE(automation.com_balanced()) << "released once more than initialised";

    Desktop other;
    std::thread([&] { other.ui_automation().co_initialize(os::Apartment::SingleThreaded); }).join();
    EXPECT_FALSE(other.ui_automation().com_balanced()) << "a thread that never un-initialised";
    other.ui_automation().fail_next(UiaCall::CoInitialize, os::hr::e_fail);
    EXPECT_EQ(other.ui_automation().co_initialize(os::Apartment::SingleThreaded), os::hr::e_fail);
}

TEST(SimUiAutomation, TheFocusedElementAnswersWhatItsNodeSays)
{
    struct Case {
        std::string_view name;
        UiaNode node;
        bool value_pattern;
        bool read_only;
    };
    Case const cases[] = {
        {"writable edit",
         {.control_type = os::uia::edit_control_type_id,
          .class_name = "Edit",
          .value_pattern = UiaNode::Pattern::Present},
         true,
         false},
        {"read-only document",
         {.control_type = os::uia::document_control_type_id,
          .class_name = "Chrome_RenderWidgetHostHWND",
          .keyboard_focusable = false,
          .aria_role = "textbox",
          .value_pattern = UiaNode::Pattern::Present,
          .read_only = true},
         true,
         true},
        {"null value pattern",
         {.control_type = os::uia::pane_control_type_id, .enabled = false, .value_pattern = UiaNode::Pattern::Null},
         false,
         false},
        {"no value pattern", {.control_type = os::uia::button_control_type_id, .aria_properties = "a=b"}, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        desk.launch_focused(focused_on(c.node));
        Com com(desk.ui_automation());
        auto element = focused(desk);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->control_type(), c.node.control_type);
        EXPECT_EQ(element->is_enabled(), c.node.enabled);
        EXPECT_EQ(element->is_keyboard_focusable(), c.node.keyboard_focusable);
        EXPECT_EQ(element->class_name(), c.node.class_name);
        EXPECT_EQ(element->property_value(os::uia::aria_role_property_id), os::PropertyValue(c.node.aria_role));
        EXPECT_EQ(element->property_value(os::uia::aria_properties_property_id),
                  os::PropertyValue(c.node.aria_properties));
        auto pattern = element->value_pattern();
        ASSERT_TRUE(pattern) << "a missing pattern is a success without an object";
        ASSERT_EQ(*pattern != nullptr, c.value_pattern);
        if (*pattern) {
            EXPECT_EQ((*pattern)->is_read_only(), c.read_only);
            EXPECT_EQ((*pattern)->value(), "abc");
        }
    }
}

TEST(SimUiAutomation, TheTextSelectionFollowsTheApplication)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box("héllo wörld", 6, 11));
    Com com(desk.ui_automation());
    auto element = focused(desk);
    auto const selected = [&] {
        std::vector<std::string> texts;
        auto pattern = element->text_pattern();
        EXPECT_TRUE(pattern && *pattern);
        auto ranges = (*pattern)->selection();
        EXPECT_TRUE(ranges);
        for (auto& range : *ranges)
            texts.push_back(*range->text(-1));
        return texts;
    };
    EXPECT_EQ(selected(), std::vector<std::string>{"wörld"});
    app.select(3, 3);
    EXPECT_EQ(selected(), std::vector<std::string>{""}) << "nothing selected: one empty range at the caret";
    app.update([](AppBlueprint& blueprint) {
        blueprint.uia.children[0].selection = std::vector<std::string>{"A", "", "B"};
    });
    EXPECT_EQ(selected(), (std::vector<std::string>{"A", "", "B"}));
}

TEST(SimUiAutomation, CallsFailOnOneElementOrOnDemand)
{
    Desktop desk;
    desk.launch_focused(
        focused_on({.text_pattern = UiaNode::Pattern::Present,
                    .failures = {{UiaCall::ControlType, os::hr::e_fail}, {UiaCall::RangeText, os::hr::e_fail}}}));
    Com com(desk.ui_automation());
    auto element = focused(desk);
    EXPECT_EQ(element->control_type().error().text(), "Unspecified error (0x80004005)");
    EXPECT_TRUE(element->is_enabled());
    auto ranges = (*element->text_pattern())->selection();
    ASSERT_TRUE(ranges);
    EXPECT_FALSE(ranges->front()->text(-1));

    desk.ui_automation().fail_next(UiaCall::FocusedElement, os::hr::uia_e_element_not_available);
    auto automation = desk.ui_automation().create_automation();
    auto failed = (*automation)->focused_element();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "The element is not available. (0x80040201)");
    EXPECT_TRUE((*automation)->focused_element()) << "only the next call fails";
}

TEST(SimUiAutomation, CallsCanBeSlowOrHangUntilReleased)
{
    Desktop desk;
    desk.launch_focused(edit_box());
    auto& automation = desk.ui_automation();
    auto const ask = [&] {
        return std::async(std::launch::async, [&] {
            automation.co_initialize(os::Apartment::SingleThreaded);
            auto element = (*automation.create_automation())->focused_element();
            automation.co_uninitialize();
            return element.has_value();
        });
    };

    automation.delay_next(UiaCall::FocusedElement, 600ms);
    auto slow = ask();
    ASSERT_TRUE(desk.clock().await_waiters(1));
    EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout);
    desk.clock().advance(600ms);
    ASSERT_EQ(slow.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(slow.get());

    automation.hang_next(UiaCall::FocusedElement);
    auto hung = ask();
    ASSERT_TRUE(automation.await_hanging(1));
    desk.clock().advance(10s);
    EXPECT_EQ(hung.wait_for(0s), std::future_status::timeout);
    automation.release_hangs();
    ASSERT_EQ(hung.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(hung.get());
    EXPECT_TRUE(automation.com_balanced());
}

TEST(SimUiAutomation, TheControlViewWalkerVisitsTheWindowsTree)
{
    Desktop desk;
    auto blueprint = edit_box();
    blueprint.uia = {.class_name = "root",
                     .children = {{.class_name = "toolbar"},
                                  {.class_name = "content", .children = {{.class_name = "OmniboxViewViews"}}}}};
    auto& app = desk.launch_focused(blueprint);
    Com com(desk.ui_automation());
    auto automation = *desk.ui_automation().create_automation();
    auto walker = *automation->control_view_walker();

    std::vector<std::string> visited;
    std::function<void(os::UiaElement&)> visit = [&](os::UiaElement& element) {
        visited.push_back(*element.class_name());
        for (auto child = *walker->first_child(element); child; child = *walker->next_sibling(*child))
            visit(*child);
    };
    visit(**automation->element_from_handle(app.window()));
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "toolbar", "content", "OmniboxViewViews"}));
}

TEST(SimUiAutomation, TheFocusedElementOfOurWindowOrOfNothing)
{
    Desktop desk;
    Com com(desk.ui_automation());
    desk.focus_own_window("main");
    EXPECT_EQ(focused(desk)->class_name(), "Tovi Window");
    desk.focus_nothing();
    EXPECT_EQ(focused(desk)->class_name(), "#32769");
}

}  // namespace
}  // namespace tovi::sim
