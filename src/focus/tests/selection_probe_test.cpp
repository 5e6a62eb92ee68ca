#include "focus/focus_threads.h"
#include "focus/selection_probe.h"
#include "focus/tests/test_apps.h"
#include "log/testing/log_capture.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/paste.h"
#include "platform/windows/testing/clock_driver.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>

namespace tovi::focus::test {
namespace {

using platform::test::run_on_clock;
using sim::UiaNode;

UiaNode const selected_edit{
    .control_type = os::uia::edit_control_type_id, .value_pattern = present, .text_pattern = present};
UiaNode const empty_selection_edit{.control_type = os::uia::edit_control_type_id,
                                   .value_pattern = present,
                                   .text_pattern = present,
                                   .selection = std::vector<std::string>{}};

struct SelectionProbeScene {
    SelectionProbeScene() { reset_selection_stores(); }
    ~SelectionProbeScene()
    {
        desk.ui_automation().release_hangs();
        wait_for_focus_threads();
        platform::restore_pending_clipboard_now();
    }
    void probe(std::optional<std::string> fallback = std::nullopt)
    {
        auto const generation = begin_selection_probe();
        run_on_clock(desk.clock(), [&] {
            selection_probe_thread_main(desk.services(), desk.clock(), fallback, generation);
            return 0;
        });
    }
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
};

TEST(SelectionProbe, FillsTheStoresThenSetsTheFlag)
{
    struct Case {
        std::string_view name;
        UiaNode focused;
        std::optional<std::string> fallback;
        std::optional<std::string> stored;
        Editability editability;
    };
    Case const cases[] = {
        {"selection", selected_edit, std::nullopt, "pick", Editability::Confirmed},
        {"selection wins over the result window", selected_edit, "answer", "pick", Editability::Confirmed},
        {"result window text when nothing is selected", empty_selection_edit, "answer", "answer",
         Editability::Confirmed},
        {"empty result window text", empty_selection_edit, "", std::nullopt, Editability::Confirmed},
        {"nothing", empty_selection_edit, std::nullopt, std::nullopt, Editability::Confirmed},
        {"fallback keeps the focused control's judgement",
         {.control_type = custom_control, .enabled = false},
         "answer",
         "answer",
         Editability::NonEditable},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionProbeScene scene;
        scene.desk.launch_focused(app_with(c.focused));
        scene.probe(c.fallback);
        auto& stores = selection_stores();
        EXPECT_TRUE(stores.selection_probe_done);
        EXPECT_EQ(editability_name(stores.probed_editability), editability_name(c.editability));
        EXPECT_EQ(**stores.pre_recorded_selected_text.lock(), c.stored);
        EXPECT_TRUE(scene.log.never_logged("pick"));
        EXPECT_TRUE(scene.log.never_logged("answer"));
    }
}

TEST(SelectionProbe, PreRecordedTextIsTakenOnce)
{
    SelectionProbeScene scene;
    scene.desk.launch_focused(app_with(selected_edit));
    scene.probe();
    EXPECT_EQ(get_pre_recorded_selected_text(), "pick");
    EXPECT_EQ(get_pre_recorded_selected_text(), "");
    EXPECT_TRUE(scene.log.logged("[Selection] get_pre_recorded_selected_text: 4 chars"));
    EXPECT_TRUE(scene.log.logged("[Selection] get_pre_recorded_selected_text: 0 chars"));
}

TEST(SelectionProbe, PoisonedTextStoreKeepsItsContentButTheFlagIsSet)
{
    SelectionProbeScene scene;
    scene.desk.launch_focused(app_with(selected_edit));
    **selection_stores().pre_recorded_selected_text.lock() = "old";
    selection_stores().pre_recorded_selected_text.poison();
    scene.probe();
    EXPECT_TRUE(selection_stores().selection_probe_done);
    EXPECT_EQ(selection_stores().probed_editability, Editability::Confirmed);
    EXPECT_EQ(get_pre_recorded_selected_text(), "");
    selection_stores().pre_recorded_selected_text.clear_poison();
    EXPECT_EQ(**selection_stores().pre_recorded_selected_text.lock(), "old");
}

TEST(SelectionProbe, ALateProbeNeverWritesIntoTheNextDictation)
{
    SelectionProbeScene scene;
    auto& desk = scene.desk;
    desk.launch_focused(app_with(selected_edit));
    desk.ui_automation().hang_next(sim::UiaCall::FocusedElement);
    auto const first = begin_selection_probe();
    start_selection_probe_thread(desk.services(), desk.clock(), std::nullopt, first);
    ASSERT_TRUE(desk.ui_automation().await_hanging(1));

    // The first dictation gave up waiting; the next one begins.
    auto const second = begin_selection_probe();
    EXPECT_NE(first, second);
    desk.ui_automation().release_hangs();
    wait_for_focus_threads();

    EXPECT_FALSE(selection_stores().selection_probe_done) << "the next dictation's probe has not run";
    EXPECT_EQ(**selection_stores().pre_recorded_selected_text.lock(), std::nullopt);
    EXPECT_EQ(selection_stores().probed_editability, Editability::NonEditable);
    EXPECT_TRUE(scene.log.logged("a newer dictation has begun, probe results dropped"));
}

TEST(SelectionProbe, ProbeAndPasteNeverShareTheClipboard)
{
    SelectionProbeScene scene;
    auto& desk = scene.desk;
    // No UI Automation selection, so the Ctrl+C probe runs; a slow copy stretches it into the time
    // the paste writes the clipboard and sends Ctrl+V. The same window takes the paste.
    auto blueprint = app_with({.control_type = custom_control});
    blueprint.copy_delay = std::chrono::milliseconds(150);
    auto& app = desk.launch_focused(blueprint);
    desk.clipboard().set(sim::ClipboardContent{.text = "user clipboard"});
    auto const generation = begin_selection_probe();
    auto const pasted = run_on_clock(desk.clock(), [&] {
        auto probe = std::async(std::launch::async, [&] {
            selection_probe_thread_main(desk.services(), desk.clock(), std::nullopt, generation);
        });
        auto result = platform::paste_text(desk.services(), desk.clock(), "dictated");
        probe.get();
        return result;
    });
    ASSERT_TRUE(pasted);
    EXPECT_EQ(app.pasted(), std::vector<std::string>{"dictated"});
    auto const selected = **selection_stores().pre_recorded_selected_text.lock();
    // The probe ran first (and copied the selection) or after the paste (which replaced it).
    EXPECT_TRUE(selected == "pick" || !selected) << "the probe read the paste's text: " << selected.value_or("");
    desk.clock().advance(platform::clipboard_restore_delay);
    platform::wait_for_clipboard_restores();
    EXPECT_EQ(desk.clipboard().text(), "user clipboard");
}

TEST(RecordForegroundWindow, StoresAndLogsTheHandle)
{
    SelectionProbeScene scene;
    auto& app = scene.desk.launch_focused(sim::edit_box());
    record_foreground_window(scene.desk.windows());
    EXPECT_EQ(selection_stores().recorded_foreground_window, app.window());
    EXPECT_TRUE(scene.log.logged(fmt::format("[FocusTracker] Recorded: window=0x{:X}", os::raw(app.window()))));
}

}  // namespace
}  // namespace tovi::focus::test
