#include "os/linux/ui_automation.h"

namespace os::lnx {
namespace {

struct ComThread {
    int count = 0;
    Apartment apartment = Apartment::SingleThreaded;
};
thread_local ComThread com_thread;

class NoElementAutomation final : public Automation {
public:
    explicit NoElementAutomation(NoCounterpart& note) : m_note(note) {}
    ComResult<std::unique_ptr<UiaElement>> focused_element() override { return none(); }
    ComResult<std::unique_ptr<UiaElement>> element_from_handle(WindowHandle) override { return none(); }
    ComResult<std::unique_ptr<UiaTreeWalker>> control_view_walker() override
    {
        return std::unexpected(ComError{UIA_E_ELEMENTNOTAVAILABLE});
    }

private:
    ComResult<std::unique_ptr<UiaElement>> none()
    {
        m_note.note();
        return std::unexpected(ComError{UIA_E_ELEMENTNOTAVAILABLE});
    }
    NoCounterpart& m_note;
};

}  // namespace

HResult UiAutomation::co_initialize(Apartment apartment)
{
    if (com_thread.count > 0 && com_thread.apartment != apartment)
        return RPC_E_CHANGED_MODE;
    com_thread.apartment = apartment;
    return com_thread.count++ == 0 ? S_OK : S_FALSE;
}

void UiAutomation::co_uninitialize()
{
    if (com_thread.count > 0)
        --com_thread.count;
}

ComResult<std::unique_ptr<Automation>> UiAutomation::create_automation()
{
    if (com_thread.count == 0)
        return std::unexpected(ComError{CO_E_NOTINITIALIZED});
    return std::make_unique<NoElementAutomation>(m_note);
}

}  // namespace os::lnx
