#pragma once
// COM and UI Automation (IUIAutomation) on the Win32 API: the focused element, an element from a
// window, the control view's tree walker, and the value and text patterns. Each object wraps its
// COM interface and releases it when destroyed; it is used on threads that initialised COM, as the
// interface requires. The client interfaces are generated at build time from Wine's interface
// definitions (mingw-w64's headers lack them).

#include "os/ui_automation.h"

namespace tovi::os::win32 {

class UiAutomation final : public os::UiAutomation {
public:
    HResult co_initialize(Apartment apartment) override;
    void co_uninitialize() override;
    ComResult<std::unique_ptr<Automation>> create_automation() override;
};

}  // namespace tovi::os::win32
