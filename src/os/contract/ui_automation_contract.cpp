// What every os::UiAutomation does, on the backend this executable was built for: COM's apartments,
// and the focused edit field of a window the backend opened, as UI Automation shows it.

#include "os/contract/desktop_contract.h"

#include <thread>

namespace tovi::os::contract {
namespace {

// Runs `body` on a thread of its own in COM's multithreaded apartment, as the program's probes do.
template <class Body>
void on_com_thread(UiAutomation& automation, Body body)
{
    std::thread([&] {
        ASSERT_TRUE(succeeded(automation.co_initialize(Apartment::MultiThreaded)));
        body();
        automation.co_uninitialize();
    }).join();
}

class UiAutomationContract : public Contract {
protected:
    std::shared_ptr<TestDesktop> desktop = make_test_desktop(scratch());
    UiAutomation& ui_automation = desktop->ui_automation();
};

TEST_F(UiAutomationContract, ApartmentsAnswerAsComDoes)
{
    std::thread([&] {
        EXPECT_EQ(ui_automation.co_initialize(Apartment::SingleThreaded), hr::s_ok);
        EXPECT_EQ(ui_automation.co_initialize(Apartment::SingleThreaded), hr::s_false);
        EXPECT_EQ(ui_automation.co_initialize(Apartment::MultiThreaded), hr::rpc_e_changed_mode);
        ui_automation.co_uninitialize();  // one for each success
        ui_automation.co_uninitialize();
        EXPECT_EQ(ui_automation.co_initialize(Apartment::MultiThreaded), hr::s_ok) << "the thread left its apartment";
        ui_automation.co_uninitialize();
    }).join();
}

TEST_F(UiAutomationContract, TheFocusedEditShowsItsValueAndSelection)
{
    TOVI_CONTRACT_NEEDS("UI Automation client");
    auto window = desktop->open_text_field("hello world", 6, 11);
    on_com_thread(ui_automation, [&] {
        auto automation = ui_automation.create_automation();
        ASSERT_TRUE(automation) << automation.error().text();
        auto focused = (*automation)->focused_element();
        ASSERT_TRUE(focused && *focused) << "no focused element";
        auto& element = **focused;
        EXPECT_EQ(element.control_type(), uia::edit_control_type_id);
        EXPECT_EQ(element.is_enabled(), true);
        EXPECT_EQ(element.is_keyboard_focusable(), true);

        auto value = element.value_pattern();
        ASSERT_TRUE(value && *value) << "no value pattern";
        EXPECT_EQ((*value)->is_read_only(), false);
        EXPECT_EQ((*value)->value(), "hello world");

        auto text = element.text_pattern();
        ASSERT_TRUE(text && *text) << "no text pattern";
        auto selection = (*text)->selection();
        ASSERT_TRUE(selection) << selection.error().text();
        ASSERT_EQ(selection->size(), 1u);
        EXPECT_EQ((*selection)[0]->text(-1), "world");
    });
}

TEST_F(UiAutomationContract, TheWindowsControlViewLeadsToItsEdit)
{
    TOVI_CONTRACT_NEEDS("UI Automation client");
    auto window = desktop->open_text_field("hello", 0, 0);
    on_com_thread(ui_automation, [&] {
        auto automation = ui_automation.create_automation();
        ASSERT_TRUE(automation) << automation.error().text();
        auto root = (*automation)->element_from_handle(window->handle);
        ASSERT_TRUE(root && *root);
        EXPECT_EQ((*root)->control_type(), uia::window_control_type_id);
        auto walker = (*automation)->control_view_walker();
        ASSERT_TRUE(walker);
        // A title bar may come before the edit among the window's children.
        bool found = false;
        auto child = (*walker)->first_child(**root);
        for (int steps = 0; child && *child && !found && steps < 20; ++steps) {
            found = (*child)->control_type() == uia::edit_control_type_id;
            child = (*walker)->next_sibling(**child);
        }
        EXPECT_TRUE(found) << "no edit among the window's children";
    });
}

}  // namespace
}  // namespace tovi::os::contract
