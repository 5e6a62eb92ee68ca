// The contract suites on Linux: the desktop's services on the test display (Xvfb), the audio ones
// on the test run's PulseAudio. The window system and UI Automation suites need windows and an
// accessibility tree of the backend's own, which this backend does not open, and the display service
// has no counterpart here (it lists no monitors): those suites skip.

#include "os/testing/contract_backend.h"
#include "os/linux/services.h"

#include <cstdlib>
#include <memory>

namespace os::test {
namespace {

class LinuxBackend final : public ContractBackend {
public:
    Clipboard* clipboard() override { return desktop() ? &m_services.clipboard() : nullptr; }
    Input* input() override { return desktop() ? &m_services.input() : nullptr; }
    KeyboardHook* keyboard_hook() override { return desktop() ? &m_services.keyboard_hook() : nullptr; }
    AudioEngine* audio_engine() override { return &m_services.audio_engine(); }
    AudioSessions* audio_sessions() override { return &m_services.audio_sessions(); }

    std::optional<std::string> lacks(std::string_view test) const override
    {
        if (test == "KeyboardHookContract.ASwallowedPressChangesNoKeyState")
            return "X keeps the key state in the server: a grabbed press shows as down (XQueryKeymap) all the same";
        return std::nullopt;
    }

private:
    // The X services need the test display; without one their suites skip.
    static bool desktop() { return std::getenv("DISPLAY") != nullptr; }

    lnx::Services m_services{"tovi-contract-tests", "Tovi contract tests", "The os contract suites"};
};

}  // namespace

ContractBackend& contract_backend()
{
    static LinuxBackend backend;
    return backend;
}

}  // namespace os::test
