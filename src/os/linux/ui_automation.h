#pragma once
// UI Automation on Linux: COM initialisation is counted per thread as on Windows and the
// automation object can be created, but the focused element of another application cannot be
// known, so asking for an element fails with UIA_E_ELEMENTNOTAVAILABLE.

#include "os/linux/no_counterpart.h"
#include "os/ui_automation.h"

namespace os::lnx {

class UiAutomation final : public os::UiAutomation {
public:
    HResult co_initialize(Apartment apartment) override;
    void co_uninitialize() override;
    ComResult<std::unique_ptr<Automation>> create_automation() override;

private:
    NoCounterpart m_note{"[OS] UI Automation of other applications has no counterpart on Linux: no focused "
                         "element is reported"};
};

}  // namespace os::lnx
