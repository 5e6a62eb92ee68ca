// UI Automation against a real GTK application on the test display and the accessibility bus that
// tests/program/with_accessibility_bus.sh starts. Keys are typed with xdotool, as a user would.

#include "os/linux/tests/x_fixture.h"
#include "os/linux/ui_automation.h"
#include "os/linux/window_system.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace tovi::os::lnx {
namespace {

using namespace std::chrono_literals;

// The test editor, started with its output on a pipe; ended when the test ends.
class Editor {
public:
    Editor()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(TOVI_TEST_EDITOR), nullptr};
        if (posix_spawn(&m_pid, TOVI_TEST_EDITOR, &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
    }
    ~Editor()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            std::fclose(m_out);
    }
    // Waits for a line that starts with `prefix` and answers it.
    std::string line_starting(std::string const& prefix)
    {
        char buffer[4096];
        while (m_out && std::fgets(buffer, sizeof buffer, m_out)) {
            std::string line(buffer);
            if (line.starts_with(prefix))
                return line;
        }
        return {};
    }

private:
    pid_t m_pid = 0;
    std::FILE* m_out = nullptr;
};

void keys(std::string const& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    std::this_thread::sleep_for(200ms);  // the application handles the keys, then tells its tree
}

class UiAutomationOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the test display and an accessibility bus";
        ASSERT_FALSE(editor.line_starting("ready ").empty());
        ASSERT_EQ(automation.co_initialize(Apartment::SingleThreaded), hr::s_ok);
    }
    void TearDown() override { automation.co_uninitialize(); }

    std::unique_ptr<UiaElement> focused()
    {
        auto created = automation.create_automation();
        EXPECT_TRUE(created);
        if (!created)
            return nullptr;
        auto element = (*created)->focused_element();
        EXPECT_TRUE(element) << element.error().text();
        return element ? std::move(*element) : nullptr;
    }

    Editor editor;
    WindowSystem windows;
    UiAutomation automation{windows};
};

std::vector<std::string> selected_texts(UiaElement& element)
{
    std::vector<std::string> texts;
    auto pattern = element.text_pattern();
    if (!pattern || !*pattern)
        return texts;
    auto ranges = (*pattern)->selection();
    EXPECT_TRUE(ranges);
    for (auto& range : *ranges)
        texts.push_back(range->text(-1).value_or("?"));
    return texts;
}

// The entry, the text view and the button in turn: what the probes read of each.
TEST_F(UiAutomationOnBus, FocusedFieldsTheirEditabilityAndSelection)
{
    keys("type 'hello wörld'");
    keys("key shift+ctrl+Left");
    auto entry = focused();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->control_type(), uia::edit_control_type_id);
    EXPECT_EQ(entry->is_enabled(), true);
    EXPECT_EQ(entry->is_keyboard_focusable(), true);
    auto value = entry->value_pattern();
    ASSERT_TRUE(value && *value);
    EXPECT_EQ((*value)->is_read_only(), false);
    EXPECT_EQ((*value)->value(), "hello wörld");
    EXPECT_EQ(selected_texts(*entry), std::vector<std::string>{"wörld"});
    auto pattern = entry->text_pattern();
    ASSERT_TRUE(pattern && *pattern);
    EXPECT_EQ((*(*pattern)->selection())[0]->text(2), "wö") << "a length counts characters, not bytes";
    auto const bounds = entry->bounding_rectangle();
    ASSERT_TRUE(bounds);
    EXPECT_GT(bounds->right, bounds->left);
    EXPECT_GT(bounds->bottom, bounds->top);

    keys("key Tab");
    keys("type 'two'");
    auto view = focused();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->control_type(), uia::edit_control_type_id);
    EXPECT_TRUE(selected_texts(*view).empty());
    value = view->value_pattern();
    ASSERT_TRUE(value && *value);
    EXPECT_EQ((*value)->value(), "two");

    keys("key ctrl+Tab");  // Tab alone is a character in the text view
    auto button = focused();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->control_type(), uia::button_control_type_id);
    value = button->value_pattern();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, nullptr) << "a button has no value to edit";
}

// The focus in a window of an application that is not in the accessibility tree (this test's
// own plain X window): no element.
TEST_F(UiAutomationOnBus, WindowOutsideTheTreeHasNoElement)
{
    x_testing::FocusedApplication plain;
    ASSERT_TRUE(plain.connected());
    auto created = automation.create_automation();
    ASSERT_TRUE(created);
    auto element = (*created)->focused_element();
    ASSERT_FALSE(element);
    EXPECT_EQ(element.error().code, hr::uia_e_element_not_available);
}

}  // namespace
}  // namespace tovi::os::lnx
