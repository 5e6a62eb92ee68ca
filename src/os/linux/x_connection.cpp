#include "os/linux/x_connection.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace tovi::os::lnx {

void XConnectionCloser::operator()(::Display* display) const { XCloseDisplay(display); }

XConnection open_x_connection()
{
    char const* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return nullptr;
    // Xlib's default handler ends the process on a protocol error; a failed grab or a window that
    // vanished between two requests must not.
    static bool const quiet = [] {
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        return true;
    }();
    (void)quiet;
    return XConnection(XOpenDisplay(name));
}

}  // namespace tovi::os::lnx
