// The contract suites on the simulated desktop.

#include "os/testing/contract_backend.h"
#include "os/sim/desktop.h"

namespace os::test {
namespace {

class SimBackend final : public ContractBackend {
public:
    // A microphone that delivers in real time, as a device does.
    SimBackend() { m_desk.audio_engine().add_input_device()->set_pacing(sim::Pacing{}); }

    Clipboard* clipboard() override { return &m_desk.clipboard(); }
    Input* input() override { return &m_desk.input(); }
    KeyboardHook* keyboard_hook() override { return &m_desk.keyboard_hook(); }
    WindowSystem* windows() override { return &m_desk.windows(); }
    Display* display() override { return &m_desk.display(); }
    AudioEngine* audio_engine() override { return &m_desk.audio_engine(); }
    AudioSessions* audio_sessions() override { return &m_desk.audio_sessions(); }
    UiAutomation* ui_automation() override { return &m_desk.ui_automation(); }

    std::unique_ptr<TestWindow> open_foreground_window(std::string const& title) override
    {
        sim::AppBlueprint blueprint;
        blueprint.window_class = "ContractWindow";
        blueprint.title = title;
        auto& app = m_desk.launch_focused(blueprint);
        auto window = std::make_unique<TestWindow>();
        window->handle = app.window();
        window->class_name = blueprint.window_class;
        window->process = app.process();
        return window;
    }

    std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                std::size_t selection_end) override
    {
        auto& app = m_desk.launch_focused(sim::edit_box(text, selection_start, selection_end));
        auto window = std::make_unique<TestWindow>();
        window->handle = app.window();
        window->class_name = app.blueprint().window_class;
        window->process = app.process();
        return window;
    }

    std::optional<std::string> lacks(std::string_view test) const override
    {
        static MissingParts const missing = {
            {"WindowSystemContract.AClosedWindowAnswersNothing", "the simulated applications never close"},
            {"AudioSessionsContract.OurPlaybackIsASessionWhoseMuteReadsBack",
             "the simulated output opens no audio session"},
        };
        return reason_for(missing, test);
    }

private:
    sim::Desktop m_desk;
};

}  // namespace

ContractBackend& contract_backend()
{
    static SimBackend backend;
    return backend;
}

}  // namespace os::test
