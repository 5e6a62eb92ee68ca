// What every os::Shell, os::StartAtLogin and os::UrlSchemes does, on the user's own settings:
// each factory gives them a place of the test's own (a home folder, a registry value named after
// the test), so nothing the user set up is touched. Opening a real URL or folder is each
// backend's own test: it starts the user's handler.

#include "os/contract/contract.h"

namespace tovi::os::contract {
namespace {

class ShellContract : public Contract {};

TEST_F(ShellContract, RefusesWhatIsNoUrlOrFolder)
{
    auto const shell = make_shell(scratch());
    for (std::string_view bad : {"", "--help"}) {
        SCOPED_TRACE(bad);
        auto const refused = shell->open_url(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "Failed to open URL: not a URL");
    }
    auto const missing = shell->open_folder(scratch().folder / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "Failed to open folder: not a folder");
}

TEST_F(ShellContract, StartAtLoginIsOnUntilTurnedOff)
{
    auto const start = make_start_at_login(scratch());
    EXPECT_EQ(start->is_enabled(), false);
    ASSERT_TRUE(start->enable({"--autostart"}));
    EXPECT_EQ(start->is_enabled(), true);
    ASSERT_TRUE(start->enable({"--autostart", "a b"})) << "enabling again replaces the entry";
    EXPECT_EQ(start->is_enabled(), true);
    ASSERT_TRUE(start->disable());
    EXPECT_EQ(start->is_enabled(), false);
    EXPECT_TRUE(start->disable()) << "turning off what is off is no error";
}

TEST_F(ShellContract, RegistersTheProgramForAUrlScheme)
{
    auto const schemes = make_url_schemes(scratch());
    auto const& scheme = scratch().name;  // a valid scheme no one else has
    EXPECT_FALSE(schemes->is_registered(scheme));
    ASSERT_TRUE(schemes->register_scheme(scheme));
    ASSERT_TRUE(schemes->register_scheme(scheme)) << "registering again is no error";
    EXPECT_TRUE(schemes->is_registered(scheme));
    EXPECT_FALSE(schemes->is_registered(scheme + "x"));
}

TEST_F(ShellContract, RefusesNamesThatAreNoUrlScheme)
{
    auto const schemes = make_url_schemes(scratch());
    // Each would name another key or file than the scheme's own, or none.
    for (std::string_view bad : {"", "1abc", "a b", "../x", R"(x\y)", "x/y", "x\n[Default Applications]"}) {
        SCOPED_TRACE(bad);
        auto const refused = schemes->register_scheme(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "Invalid URL scheme");
        EXPECT_FALSE(schemes->is_registered(bad));
    }
}

}  // namespace
}  // namespace tovi::os::contract
