#include "lib/tests/shell_fixture.h"

#include "lib/app_context.h"

#include <gtest/gtest.h>

namespace tovi::testing {

ShellFixture::ShellFixture(framework::Builder builder)
{
    builder.manage(m_state);
    auto host = std::make_unique<framework::headless::HeadlessHost>();
    m_host = host.get();
    auto built = builder.build(generate_context(), std::move(host));
    if (!built) {
        ADD_FAILURE() << built.error().text();
        return;
    }
    m_app.emplace(std::move(*built));
    auto const code = m_app->start();
    EXPECT_FALSE(code.has_value());
    run();
    for (auto const* label : {"main", "toast", "result", "login-prompt", "feature-tip", "onboarding"})
        for (auto const* event : {"toast-status", "result-show", "result-hide", "login-prompt-shown", "feature-tip-shown"})
            page(label).listen(event, [](auto const&) {});
}

std::vector<framework::OrderedJson> ShellFixture::received(std::string const& label, std::string const& event) const
{
    std::vector<framework::OrderedJson> payloads;
    for (auto const& received : m_host->page(label).received())
        if (received.event == event)
            payloads.push_back(received.message.value("payload", framework::OrderedJson()));
    return payloads;
}

}  // namespace tovi::testing
