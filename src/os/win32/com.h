#pragma once
// COM for the services that use it (audio, audio sessions, UI Automation): a failed call's text, and
// the multithreaded apartment for the length of one call on a thread that may not have joined one.
// Includes the system's headers: for the backend's own sources only.

#include "base/error.h"

#include <windows.h>

namespace tovi::os::win32 {

// The system's text for the code followed by the code, "Element not found. (0x80070490)".
tovi::Error com_error(HRESULT result);

// Keeps the multithreaded apartment for the rest of the process, so that the objects a service hands
// out (an audio session, a playback stream) stay valid between calls made on threads that never
// initialised COM themselves. Idempotent.
void keep_multithreaded_apartment();

// Joins the calling thread to the multithreaded apartment until destroyed. A thread already in an
// apartment stays in it (the objects we make are free-threaded either way).
class ComApartment {
public:
    ComApartment()
    {
        keep_multithreaded_apartment();
        m_joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }
    ~ComApartment()
    {
        if (m_joined)
            CoUninitialize();
    }
    ComApartment(ComApartment const&) = delete;
    ComApartment& operator=(ComApartment const&) = delete;

private:
    bool m_joined = false;
};

}  // namespace tovi::os::win32
