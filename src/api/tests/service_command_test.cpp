// What every service command shares: the start line names the base URL the page passed, masked.

#include "api/account.h"
#include "api/hotwords.h"
#include "api/polish_settings.h"
#include "api/tests/service_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovi::api::test {
namespace {

class ServiceCommandTest : public ServiceTest {};

TEST_F(ServiceCommandTest, StartLinesNeverCarryACredentialOfTheBaseUrl)
{
    // get_user_info's start line is checked with the account data in its own test.
    auto const url = "http://user:pw-secret@" + service.base_url().substr(std::string_view("http://").size());
    struct Case {
        std::string_view start;
        std::function<void()> call;
    };
    Case const cases[] = {
        {"[API] logout: Starting, url=", [&] { (void)logout(client, url, {}); }},
        {"[API] list_hotwords: Starting, url=", [&] { (void)list_hotwords(client, session, url); }},
        {"[API] get_tovi_setting: Starting, url=", [&] { (void)get_tovi_setting(client, session, url); }},
        {"[API] update_tovi_setting: Starting, url=",
         [&] { (void)update_tovi_setting(client, session, url, "deep", std::nullopt); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.start);
        c.call();
        EXPECT_TRUE(log.logged(std::string(c.start) + service.base_url()));
    }
    EXPECT_TRUE(log.never_logged("pw-secret"));
}

}  // namespace
}  // namespace tovi::api::test
