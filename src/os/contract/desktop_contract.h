#pragma once
// The contract tests of the desktop's and the audio's os services, in the shape contract.h lays out:
// the factories their backends define, and what their suites need besides the services: windows of
// the test's own, and a watchdog for states that arrive later.

#include "os/audio_engine.h"
#include "os/audio_sessions.h"
#include "os/clipboard.h"
#include "os/contract/contract.h"
#include "os/display.h"
#include "os/input.h"
#include "os/keyboard_hook.h"
#include "os/ui_automation.h"
#include "os/window_system.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tovi::os::contract {

// A top-level window the test opened and put in the foreground; closed when dropped.
struct TestWindow {
    virtual ~TestWindow() = default;
    WindowHandle handle = no_window;
    std::string class_name;  // the class it was registered under
    ProcessId process = 0;   // the process that owns it
};

// The keyboard hook and the input that injects into it, as the program gets them: one pair.
struct Keyboard {
    std::shared_ptr<os::KeyboardHook> hook;
    std::shared_ptr<os::Input> input;
};

// A window system and UI Automation with windows the test opens on that same desktop.
class TestDesktop {
public:
    virtual ~TestDesktop() = default;
    virtual os::WindowSystem& windows() = 0;
    virtual os::UiAutomation& ui_automation() = 0;
    virtual std::unique_ptr<TestWindow> open_window(std::string const& title) = 0;
    // A window whose edit field has the keyboard focus, holding `text` (ASCII) with the characters
    // from `selection_start` to `selection_end` selected.
    virtual std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                        std::size_t selection_end) = 0;
};

// --- Defined by each backend that lists the suites using them ---

std::shared_ptr<os::Clipboard> make_clipboard(Scratch const&);
// Another application reads the clipboard's text, as its paste does; none when there is no text.
std::optional<std::string> paste_as_application(os::Clipboard& clipboard);
Keyboard make_keyboard(Scratch const&);
std::shared_ptr<TestDesktop> make_test_desktop(Scratch const&);
std::shared_ptr<os::Display> make_display(Scratch const&);
// The system's default microphone and output (on the test run's PulseAudio).
std::shared_ptr<os::AudioEngine> make_audio_engine(Scratch const&);
std::shared_ptr<os::AudioSessions> make_audio_sessions(Scratch const&);

// Polls until `condition` holds; false after the watchdog. Generous: a loaded machine may take a
// while to pass a key round or start a stream, and nothing waits this long when it works.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds watchdog = std::chrono::seconds(10))
{
    for (auto const deadline = std::chrono::steady_clock::now() + watchdog; !condition();
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

}  // namespace tovi::os::contract
