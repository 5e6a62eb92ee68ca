#pragma once
// One connection to the X server named by DISPLAY, closed with its owner. Each service keeps its
// own: Xlib connections are not shared across threads here. Xlib's header stays out of this one
// (its macros, None, Bool, Status, would reach every includer of the services).

#include <memory>

struct _XDisplay;  // Xlib's Display

namespace tovi::os::lnx {

struct XConnectionCloser {
    void operator()(_XDisplay* display) const;
};
using XConnection = std::unique_ptr<_XDisplay, XConnectionCloser>;

// Null when DISPLAY is unset or the server cannot be reached.
XConnection open_x_connection();

}  // namespace tovi::os::lnx
