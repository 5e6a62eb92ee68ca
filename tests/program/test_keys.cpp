// Presses keys as the display's own keyboard does, for the program tests: the events come from the
// server's keyboard device, not from the XTest device, so the program's keyboard hook takes them
// for the user's keys (keys from the XTest device it leaves alone as injected).
// Usage: tovi-test-keys (down|up) <keysym name>
// Prints the CLOCK_MONOTONIC microseconds at which the server had the event.

#include "os/linux/testing/device_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long now_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "down") != 0 && std::strcmp(argv[1], "up") != 0)) {
        std::fprintf(stderr, "usage: %s (down|up) <keysym name>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    KeySym const keysym = XStringToKeysym(argv[2]);
    KeyCode const keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    XDevice* keyboard = tovi::os::lnx::testing::open_device_keyboard(display);
    if (keycode == 0 || !keyboard) {
        std::fprintf(stderr, keycode == 0 ? "no key for %s\n" : "no keyboard device besides XTest (%s)\n", argv[2]);
        return 1;
    }
    XTestFakeDeviceKeyEvent(display, keyboard, keycode, std::strcmp(argv[1], "down") == 0, nullptr, 0, CurrentTime);
    XSync(display, False);
    std::printf("%lld\n", now_us());
    XCloseDevice(display, keyboard);
    XCloseDisplay(display);
    return 0;
}
