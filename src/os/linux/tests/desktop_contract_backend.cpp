// Linux as a backend of the desktop's and the audio's contract tests: the clipboard, the keyboard
// hook and the input on the test display (Xvfb), the audio engine and sessions on the test run's
// PulseAudio. The window system, the display and UI Automation are not listed: the first two have
// no counterpart here that their suites could ask, and the accessibility tree needs an application
// on its own bus (os_linux_ui_automation_tests).

#include "os/contract/desktop_contract.h"
#include "os/linux/services.h"

#include <cstdio>

namespace tovi::os::contract {

namespace {

std::shared_ptr<lnx::Services> services()
{
    return std::make_shared<lnx::Services>("tovi-contract-tests", "Tovi contract tests", "The os contract suites");
}

template <class Service>
std::shared_ptr<Service> of_services(std::shared_ptr<lnx::Services> const& all, Service& service)
{
    return std::shared_ptr<Service>(all, &service);
}

}  // namespace

std::string_view backend_name() { return "linux"; }

std::optional<std::string> backend_lacks(std::string_view feature)
{
    if (feature == "a key state that a swallowed press leaves alone")
        return "X keeps the key state in the server: a grabbed press shows as down (XQueryKeymap) all the same";
    return std::nullopt;
}

std::shared_ptr<os::Clipboard> make_clipboard(Scratch const&)
{
    auto all = services();
    return of_services<os::Clipboard>(all, all->clipboard());
}

// Another X client on the test display reads the clipboard's text, as its paste does.
std::optional<std::string> paste_as_application(os::Clipboard&)
{
    FILE* reader = ::popen("xclip -selection clipboard -o 2>/dev/null", "r");
    if (!reader)
        return std::nullopt;
    std::string text;
    char buffer[256];
    while (auto const got = std::fread(buffer, 1, sizeof buffer, reader))
        text.append(buffer, got);
    return ::pclose(reader) == 0 ? std::optional(text) : std::nullopt;
}

// One pair from one composition: the hook recognises what this input injected.
Keyboard make_keyboard(Scratch const&)
{
    auto all = services();
    return {of_services<os::KeyboardHook>(all, all->keyboard_hook()), of_services<os::Input>(all, all->input())};
}

std::shared_ptr<os::AudioEngine> make_audio_engine(Scratch const&)
{
    auto all = services();
    return of_services<os::AudioEngine>(all, all->audio_engine());
}

std::shared_ptr<os::AudioSessions> make_audio_sessions(Scratch const&)
{
    auto all = services();
    return of_services<os::AudioSessions>(all, all->audio_sessions());
}

}  // namespace tovi::os::contract
