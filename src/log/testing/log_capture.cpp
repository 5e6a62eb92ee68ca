#include "log/testing/log_capture.h"

#include "log/debug_log.h"
#include "log/debug_log_state.h"

namespace tovi::log::test {

LogCapture::LogCapture(Clock& clock) { detail::reset(clock); }

LogCapture::~LogCapture() { detail::reset(); }

std::vector<std::string> LogCapture::lines() const { return session_log_lines(); }

std::vector<std::string> LogCapture::lines_containing(std::string_view fragment) const
{
    std::vector<std::string> found;
    for (auto& line : lines())
        if (line.find(fragment) != std::string::npos)
            found.push_back(std::move(line));
    return found;
}

::testing::AssertionResult LogCapture::never_logged(std::string_view user_text) const
{
    if (user_text.empty())
        return ::testing::AssertionFailure() << "an empty text would match every line";
    auto const found = lines_containing(user_text);
    if (found.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "user text \"" << user_text << "\" was logged:";
    for (auto const& line : found)
        failure << "\n  " << line;
    return failure;
}

}  // namespace tovi::log::test
