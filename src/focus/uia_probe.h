#pragma once
// Asks UI Automation about the element with the keyboard focus anywhere on the desktop: does it
// take text (its Editability), and what text is selected in it. Runs on its caller's thread, which
// has initialised COM; creates and releases its own automation object on every call.

#include "base/clock.h"
#include "base/error.h"
#include "focus/editability.h"
#include "os/services.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::focus {

// The host of the online document editor whose pages in a browser take pasted text.
inline constexpr std::string_view tencent_docs_host = "docs.qq.com";

// Fails only with "CoCreateInstance CUIAutomation: {}" or "GetFocusedElement: {}"; every later
// failure is absorbed by the rules.
std::expected<SelectionInfo, Error> probe_uia_selection(os::Services& services);

// Depth-first search for a Chromium address bar below `element`; its text, or none.
std::optional<std::string> find_browser_url(os::UiaTreeWalker& walker, os::UiaElement& element,
                                            std::uint32_t depth_limit);

// Loads UI Automation once at start-up so that the first dictation does not pay for it. Never fails.
void warmup_uia(os::Services& services, Clock& clock);
// Starts warmup_uia on a short-lived thread (see wait_for_focus_threads).
void start_uia_warmup_thread(os::Services& services, Clock& clock);

}  // namespace tovi::focus
