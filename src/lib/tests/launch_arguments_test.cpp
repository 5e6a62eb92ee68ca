#include "lib/launch_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovi {

TEST(LaunchArguments, AutostartOnlyByExactArgument)
{
    using Arguments = std::vector<std::string>;
    EXPECT_TRUE(has_autostart_argument(Arguments{"/usr/bin/tovi", "--autostart"}));
    EXPECT_FALSE(has_autostart_argument(Arguments{"/usr/bin/tovi", "--Autostart"}));
    EXPECT_FALSE(has_autostart_argument(Arguments{"/usr/bin/tovi", "--autostart=1"}));
    EXPECT_FALSE(has_autostart_argument(Arguments{"/usr/bin/tovi"}));
}

TEST(LaunchArguments, DeepLinksOfOurSchemesOnly)
{
    struct Case {
        std::string_view argument;
        bool link;
    };
    Case const cases[] = {
        {"qorn-tovi://auth?ticket=x", true}, {"tovimark://anything", true}, {"qorn-tovi://", true},
        {"qorn-tovi:/auth", false},          {"QORN-TOVI://auth", false},   {"qorn-tovi:", false},
        {"https://example.com", false},      {"xqorn-tovi://auth", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_deep_link(c.argument), c.link) << c.argument;
}

}  // namespace tovi
