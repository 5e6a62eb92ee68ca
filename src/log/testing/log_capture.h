#pragma once
// For any module's tests: a fresh debug log per test, and a check that the user's text never
// reached it. Use `EXPECT_TRUE(capture.never_logged(dictated_text));` after running the code.

#include "base/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tovi::log::test {

class LogCapture {
public:
    explicit LogCapture(Clock& clock = system_clock());
    ~LogCapture();
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::vector<std::string> lines() const;
    // Lines whose message contains `fragment`.
    std::vector<std::string> lines_containing(std::string_view fragment) const;
    bool logged(std::string_view fragment) const { return !lines_containing(fragment).empty(); }
    // Fails with the offending lines when any line carries `user_text`.
    ::testing::AssertionResult never_logged(std::string_view user_text) const;
};

}  // namespace tovi::log::test
