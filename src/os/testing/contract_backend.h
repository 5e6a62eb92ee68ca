#pragma once
// The contract suites: one suite per os service, written once against the interfaces in src/os and
// compiled into one test executable per backend (sim, linux, win32). Each executable defines
// contract_backend(), which hands out its services and the few things a suite cannot do through
// them: open a window of its own, and name what the system it runs on lacks.

#include "os/audio_engine.h"
#include "os/audio_sessions.h"
#include "os/clipboard.h"
#include "os/display.h"
#include "os/input.h"
#include "os/keyboard_hook.h"
#include "os/ui_automation.h"
#include "os/window_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace os::test {

// A top-level window the backend opened for a test and put in the foreground; closed when dropped.
struct TestWindow {
    virtual ~TestWindow() = default;
    WindowHandle handle = no_window;
    std::string class_name;  // the class it was registered under
    ProcessId process = 0;   // the process that owns it
};

class ContractBackend {
public:
    virtual ~ContractBackend() = default;
    // Null where the backend has no such service; the suite's tests then skip.
    virtual Clipboard* clipboard() { return nullptr; }
    virtual Input* input() { return nullptr; }
    virtual KeyboardHook* keyboard_hook() { return nullptr; }
    virtual WindowSystem* windows() { return nullptr; }
    virtual Display* display() { return nullptr; }
    virtual AudioEngine* audio_engine() { return nullptr; }
    virtual AudioSessions* audio_sessions() { return nullptr; }
    virtual UiAutomation* ui_automation() { return nullptr; }

    // A window titled `title` in the foreground; null when the backend cannot open one.
    virtual std::unique_ptr<TestWindow> open_foreground_window(std::string const& title)
    {
        (void)title;
        return nullptr;
    }
    // A window in the foreground whose edit field has the keyboard focus, holding `text` (ASCII) with
    // the characters from `selection_start` to `selection_end` selected; null when the backend cannot.
    virtual std::unique_ptr<TestWindow> open_text_field(std::string const& text, std::size_t selection_start,
                                                        std::size_t selection_end)
    {
        (void)text, (void)selection_start, (void)selection_end;
        return nullptr;
    }
    // What the system under test lacks for the named test ("Suite.Test"), to be skipped with that
    // reason; nothing when it has everything the test needs.
    virtual std::optional<std::string> lacks(std::string_view test) const
    {
        (void)test;
        return std::nullopt;
    }
};

// Defined once in each backend's contract executable.
ContractBackend& contract_backend();

// Tests by name ("Suite.Test") and why the system cannot run them; a backend's lacks() reads it.
using MissingParts = std::map<std::string_view, std::string_view>;
inline std::optional<std::string> reason_for(MissingParts const& missing, std::string_view test)
{
    auto found = missing.find(test);
    return found == missing.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// Polls until `condition` holds; false after the watchdog. Generous: a loaded machine may take a
// while to pass a key round or start a stream, and nothing waits this long when it works.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds watchdog = std::chrono::seconds(10))
{
    for (auto const deadline = std::chrono::steady_clock::now() + watchdog; !condition();
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

// The running test's "Suite.Test".
inline std::string current_test_name()
{
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace os::test

// Opens every contract test: skips it, saying why, where the backend lacks the service or the
// system lacks a part the test needs.
#define CONTRACT_NEEDS(service)                                                                                        \
    auto* service = ::os::test::contract_backend().service();                                                          \
    if (!service) {                                                                                                    \
        GTEST_SKIP() << "this backend has no " #service;                                                               \
    }                                                                                                                  \
    if (auto missing = ::os::test::contract_backend().lacks(::os::test::current_test_name())) {                        \
        GTEST_SKIP() << *missing;                                                                                      \
    }
