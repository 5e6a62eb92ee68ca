// The keyboard hook on a real X display (the test's Xvfb): the time from a key event sent to the
// server to the hook procedure's call, median and p99, for a key only heard (a letter, injected
// through XTest) and for a grabbed trigger key that the procedure swallows (Right Alt from the
// display's own keyboard, so the hook takes it for the user's). Prints figures; asserts nothing.
// Usage: os_linux_hook_latency [presses per key, default 300]

#include "os/linux/keyboard_hook.h"

#include "os/linux/testing/device_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void print_figures(char const* what, std::vector<double> micros)
{
    if (micros.empty()) {
        std::printf("%s: no event reached the procedure\n", what);
        return;
    }
    std::ranges::sort(micros);
    auto const at = [&](double share) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * micros.size()))];
    };
    std::printf("FIGURE %s -> hook procedure: median %.0f us, p99 %.0f us (%zu events)\n", what, at(0.5), at(0.99),
                micros.size());
}

}  // namespace

int main(int argc, char** argv)
{
    namespace os = tovi::os;
    int const presses = argc > 1 ? std::atoi(argv[1]) : 300;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("SKIPPED: no X display\n");
        return 0;
    }
    XDevice* keyboard = os::lnx::testing::open_device_keyboard(display);
    KeyCode const letter = XKeysymToKeycode(display, XK_a);
    KeyCode const right_alt = XKeysymToKeycode(display, XK_Alt_R);

    os::lnx::InjectedKeys injected;
    os::lnx::KeyboardHook hook(injected);
    hook.set_swallowable_keys({os::vk::right_menu});
    std::atomic<Clock::time_point::rep> called{0};
    std::promise<os::ThreadId> started;
    std::thread loop([&] {
        (void)hook.install([&](os::KeyEvent const& event) {
            called = Clock::now().time_since_epoch().count();
            return event.vk_code == os::vk::right_menu ? os::HookVerdict::Swallow : os::HookVerdict::Pass;
        });
        started.set_value(hook.current_thread_id());
        hook.run_message_loop();
    });
    auto const thread = started.get_future().get();

    // Sends one event and waits (at most 1 s) for the procedure; answers the microseconds taken.
    auto const measure = [&](auto send) -> double {
        called = 0;
        auto const sent = Clock::now();
        send();
        XFlush(display);
        auto const limit = sent + std::chrono::seconds(1);
        while (called.load() == 0 && Clock::now() < limit)
            std::this_thread::yield();
        if (called.load() == 0)
            return -1;
        return std::chrono::duration<double, std::micro>(Clock::duration(called.load()) - sent.time_since_epoch())
            .count();
    };
    auto const run = [&](char const* what, auto press) {
        std::vector<double> micros;
        for (int i = 0; i < presses; ++i) {
            for (bool const down : {true, false}) {
                if (auto const taken = measure([&] { press(down); }); taken >= 0)
                    micros.push_back(taken);
            }
        }
        print_figures(what, std::move(micros));
    };

    // The loop selects its events when it starts: wait until a key reaches the procedure.
    for (int i = 0; i < 100 && measure([&] { XTestFakeKeyEvent(display, letter, True, CurrentTime); }) < 0; ++i)
        XTestFakeKeyEvent(display, letter, False, CurrentTime);
    XTestFakeKeyEvent(display, letter, False, CurrentTime);
    XSync(display, False);

    run("key event (heard only)", [&](bool down) { XTestFakeKeyEvent(display, letter, down, CurrentTime); });
    if (keyboard)
        run("grabbed trigger key event (swallowed)",
            [&](bool down) { XTestFakeDeviceKeyEvent(display, keyboard, right_alt, down, nullptr, 0, CurrentTime); });
    else
        std::printf("grabbed trigger key: no keyboard device besides XTest on this display\n");

    (void)hook.post_quit(thread);
    loop.join();
    if (keyboard)
        XCloseDevice(display, keyboard);
    XCloseDisplay(display);
    return 0;
}
