#pragma once
// Simulated COM and UI Automation. The focused element is the marked node of the foreground
// application's tree (the whole window when none is marked); an element's value and text patterns
// show the application's buffer and selection unless the node fixes them. Every call can fail, be
// slow or hang until released; COM initialisation is counted per thread so a test can check that
// every successful initialisation was balanced.
// Not modelled: events, caching, properties other than ARIA role and properties.

#include "base/clock.h"
#include "os/sim/app.h"
#include "os/sim/faults.h"
#include "os/sim/threads.h"
#include "os/sim/window_system.h"
#include "os/ui_automation.h"

#include <map>
#include <mutex>

namespace tovi::sim {

class UiAutomation final : public os::UiAutomation {
public:
    UiAutomation(ThreadIds& threads, WindowSystem& windows, tovi::Clock& clock);

    os::HResult co_initialize(os::Apartment apartment) override;
    void co_uninitialize() override;
    os::ComResult<std::unique_ptr<os::Automation>> create_automation() override;

    // Test controls.
    void fail_next(UiaCall call, os::HResult code, int times = 1) { m_faults.fail_next(call, code, times); }
    void delay_next(UiaCall call, tovi::Clock::Duration delay) { m_faults.delay_next(call, delay); }
    void hang_next(UiaCall call) { m_faults.hang_next(call); }
    void release_hangs() { m_faults.release_hangs(); }
    bool await_hanging(std::size_t count) { return m_faults.await_hanging(count); }
    // True when every successful co_initialize was matched by one co_uninitialize, and no thread
    // un-initialised more often than it initialised.
    bool com_balanced() const;

    // Used by the automation objects.
    std::optional<os::HResult> enter(UiaCall call) { return m_faults.enter(call); }
    WindowSystem& windows() { return m_windows; }

private:
    struct ComThread {
        int count = 0;
        os::Apartment apartment = os::Apartment::SingleThreaded;
        bool over_released = false;
    };

    ThreadIds& m_threads;
    WindowSystem& m_windows;
    FaultPlan<UiaCall, os::HResult> m_faults;
    mutable std::mutex m_mutex;
    std::map<os::ThreadId, ComThread> m_com;
};

}  // namespace tovi::sim
