#include "lib/site_url.h"

#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovi {
namespace {

// Sets a variable of this process's environment; an empty value removes it.
void set_environment(char const* name, char const* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    *value ? ::setenv(name, value, 1) : ::unsetenv(name);
#endif
}

TEST(SiteUrl, OnlyHttpToThisComputerGivesAnOrigin)
{
    struct Case {
        char const* url;
        std::optional<std::string> origin;
    };
    Case const cases[] = {
        {"http://127.0.0.1:8080/site", "http://127.0.0.1:8080"},
        {"https://localhost", "https://localhost"},
        {"http://localhost:3000?x=1", "http://localhost:3000"},
        {"http://[::1]:9/", "http://[::1]:9"},
        {"http://127.1.2.3", "http://127.1.2.3"},
        {"https://example.com", std::nullopt},
        {"http://127.0.0.1.example.com/", std::nullopt},
        {"http://localhost.example.com", std::nullopt},
        {"http://user@127.0.0.1/", std::nullopt},
        {"http://127.0.0.1:80a", std::nullopt},
        {"http://127.0.0.1:", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"http://", std::nullopt},
        {"http://[::1", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(loopback_origin(c.url), c.origin) << c.url;
}

TEST(SiteUrl, TheOriginJoinsConnectSrcOrStartsIt)
{
    struct Case {
        char const* policy;
        char const* expected;
    };
    Case const cases[] = {
        {"default-src 'self'; connect-src 'self' ipc:; img-src 'self'",
         "default-src 'self'; connect-src 'self' ipc: http://127.0.0.1:9; img-src 'self'"},
        {"default-src 'self'; connect-src 'self'", "default-src 'self'; connect-src 'self' http://127.0.0.1:9"},
        {"default-src 'self'; ", "default-src 'self'; connect-src http://127.0.0.1:9"},
        {"", "connect-src http://127.0.0.1:9"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(with_connect_source(c.policy, "http://127.0.0.1:9"), c.expected) << c.policy;
}

TEST(SiteUrl, TheEnvironmentReachesThePagesAndThePolicyOnlyWhenLoopback)
{
    log::test::LogCapture const capture;
    framework::Context context;
    context.content_security_policy = "default-src 'self'; connect-src 'self'";

    set_environment(site_url_variable, "https://example.com");
    allow_test_site(context);
    EXPECT_EQ(context.site_url, std::nullopt);
    EXPECT_EQ(context.content_security_policy, "default-src 'self'; connect-src 'self'");
    EXPECT_TRUE(capture.logged("[App] TOVI_SITE_URL ignored"));

    set_environment(site_url_variable, "http://localhost:4173/");
    allow_test_site(context);
    EXPECT_EQ(context.site_url, "http://localhost:4173/");
    EXPECT_EQ(context.content_security_policy, "default-src 'self'; connect-src 'self' http://localhost:4173");
    set_environment(site_url_variable, "");
}

}  // namespace
}  // namespace tovi
