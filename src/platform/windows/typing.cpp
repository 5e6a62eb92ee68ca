#include "platform/windows/typing.h"

#include "base/utf8.h"
#include "log/debug_log.h"
#include "platform/windows/key_injection.h"
#include "platform/windows/text_length.h"

#include <fmt/format.h>
#include <vector>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto before_typing = 50ms;

// Each UTF-16 unit as a KEYEVENTF_UNICODE key-down and key-up: the target receives the characters
// whatever the keyboard layout.
std::vector<os::KeyInput> keystrokes(std::u16string_view units)
{
    std::vector<os::KeyInput> events;
    events.reserve(units.size() * 2);
    for (char16_t unit : units) {
        auto down = key_down(0);
        down.scan = unit;
        down.flags = os::keyeventf::unicode;
        auto up = down;
        up.flags |= os::keyeventf::key_up;
        events.push_back(down);
        events.push_back(up);
    }
    return events;
}

}  // namespace

std::expected<void, Error> type_text(os::Services& services, Clock& clock, std::string_view text)
{
    auto const chars = utf8::count(text);
    debug_log(fmt::format("[TypeText] Typing {} characters directly...", chars));
    if (text.empty()) {
        debug_log("[TypeText] Empty text, nothing to type");
        return {};
    }
    // NOTE: the keyboard simulator is the input service itself, which always exists; the error
    // "cannot create the keyboard simulator" therefore never occurs here.
    clock.sleep_for(before_typing);
    auto const events = keystrokes(to_utf16(text));
    if (auto const sent = services.input().send_input(events); sent.inserted != events.size())
        return std::unexpected(Error(fmt::format("Failed to type text: SendInput inserted {} of {} events, "
                                                 "GetLastError={}",
                                                 sent.inserted, events.size(), sent.last_error)));
    debug_log(fmt::format("[TypeText] Successfully typed {} characters", chars));
    return {};
}

}  // namespace tovi::platform
