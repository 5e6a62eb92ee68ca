#pragma once
// UI Automation on Linux, answered from the desktop's accessibility tree. COM initialisation is
// counted per thread as on Windows. The focused element is looked for in the application that owns
// the foreground window: in its active window, the object whose state says it has the keyboard
// focus. Roles become control types, the editable state the value pattern's read-only flag, and the
// text interface the text pattern with its selections. Every call asks the other application and
// waits at most a11y::call_limit. Without an accessibility bus, or for an application that is not
// in the tree, no element is available.

#include "os/linux/no_counterpart.h"
#include "os/ui_automation.h"
#include "os/window_system.h"

#include <memory>
#include <mutex>

namespace tovi::os::lnx {

namespace a11y {
class Bus;
}

class UiAutomation final : public os::UiAutomation {
public:
    explicit UiAutomation(os::WindowSystem& windows);
    ~UiAutomation() override;

    HResult co_initialize(Apartment apartment) override;
    void co_uninitialize() override;
    ComResult<std::unique_ptr<Automation>> create_automation() override;

private:
    // The bus, connected on first use and again after it closed; null when none answers.
    std::shared_ptr<a11y::Bus> bus();

    os::WindowSystem& m_windows;
    std::mutex m_mutex;
    std::shared_ptr<a11y::Bus> m_bus;
    NoCounterpart m_note{"[OS] No accessibility bus: the focused element of other applications is unknown"};
};

}  // namespace tovi::os::lnx
