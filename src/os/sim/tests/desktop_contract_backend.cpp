// The simulated desktop as a backend of the desktop's and the audio's contract tests: each test gets
// a desktop of its own.

#include "os/contract/desktop_contract.h"
#include "os/sim/desktop.h"

namespace tovi::os::contract {

namespace {

// A service of a fresh desktop, which lives as long as the service is held.
template <class Service>
std::shared_ptr<Service> of_desktop(std::shared_ptr<sim::Desktop> const& desktop, Service& service)
{
    return std::shared_ptr<Service>(desktop, &service);
}

std::unique_ptr<TestWindow> window_of(sim::App& app)
{
    auto window = std::make_unique<TestWindow>();
    window->handle = app.window();
    window->class_name = app.blueprint().window_class;
    window->process = app.process();
    return window;
}

class SimTestDesktop final : public TestDesktop {
public:
    WindowSystem& windows() override { return m_desktop.windows(); }
    UiAutomation& ui_automation() override { return m_desktop.ui_automation(); }
    std::unique_ptr<TestWindow> open_window(std::string const& title) override
    {
        sim::AppBlueprint blueprint;
        blueprint.window_class = "ContractWindow";
        blueprint.title = title;
        return window_of(m_desktop.launch_focused(blueprint));
    }
    std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                std::size_t selection_end) override
    {
        return window_of(m_desktop.launch_focused(sim::edit_box(text, selection_start, selection_end)));
    }

private:
    sim::Desktop m_desktop;
};

}  // namespace

std::string_view backend_name() { return "sim"; }

std::optional<std::string> backend_lacks(std::string_view feature)
{
    if (feature == "a window that closes")
        return "the simulated applications never close";
    if (feature == "an audio session for its own playback")
        return "the simulated output opens no audio session";
    return std::nullopt;
}

std::shared_ptr<os::Clipboard> make_clipboard(Scratch const&)
{
    auto desktop = std::make_shared<sim::Desktop>();
    return of_desktop<os::Clipboard>(desktop, desktop->clipboard());
}

std::optional<std::string> paste_as_application(os::Clipboard& clipboard)
{
    return dynamic_cast<sim::Clipboard&>(clipboard).read_text_as_application();
}

Keyboard make_keyboard(Scratch const&)
{
    auto desktop = std::make_shared<sim::Desktop>();
    return {of_desktop<os::KeyboardHook>(desktop, desktop->keyboard_hook()),
            of_desktop<os::Input>(desktop, desktop->input())};
}

std::shared_ptr<TestDesktop> make_test_desktop(Scratch const&) { return std::make_shared<SimTestDesktop>(); }

std::shared_ptr<os::Display> make_display(Scratch const&)
{
    auto desktop = std::make_shared<sim::Desktop>();
    return of_desktop<os::Display>(desktop, desktop->display());
}

// A microphone that delivers in real time, as a device does.
std::shared_ptr<os::AudioEngine> make_audio_engine(Scratch const&)
{
    auto desktop = std::make_shared<sim::Desktop>();
    desktop->audio_engine().add_input_device()->set_pacing(sim::Pacing{});
    return of_desktop<os::AudioEngine>(desktop, desktop->audio_engine());
}

std::shared_ptr<os::AudioSessions> make_audio_sessions(Scratch const&)
{
    auto desktop = std::make_shared<sim::Desktop>();
    return of_desktop<os::AudioSessions>(desktop, desktop->audio_sessions());
}

}  // namespace tovi::os::contract
