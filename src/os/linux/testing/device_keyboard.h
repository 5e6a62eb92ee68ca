#pragma once
// For tests and benchmarks on a real X display: keys sent through the display's own keyboard
// device (XTestFakeDeviceKeyEvent) come from that device, not from the XTest device, so the
// program's keyboard hook takes them for the user's.

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <cstring>

namespace tovi::os::lnx::testing {

// The first keyboard that is neither the core keyboard nor an XTest device; null when none.
inline XDevice* open_device_keyboard(Display* display)
{
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    XDevice* opened = nullptr;
    for (int i = 0; i < count && !opened; ++i)
        if (devices[i].use == IsXExtensionKeyboard && std::strstr(devices[i].name, "XTEST") == nullptr)
            opened = XOpenDevice(display, devices[i].id);
    XFreeDeviceList(devices);
    return opened;
}

}  // namespace tovi::os::lnx::testing
