#include "framework/plugins/update_manifest.h"

#include <gtest/gtest.h>

namespace tovi::framework::plugins {
namespace {

TEST(ReleaseVersion, OrdersByPrecedence)
{
    // Each version is older than the next one.
    char const* const ascending[] = {"0.1.3",
                                     "0.1.20",
                                     "0.2.0-alpha",
                                     "0.2.0-alpha.1",
                                     "0.2.0-alpha.beta",
                                     "0.2.0-beta.2",
                                     "0.2.0-beta.11",
                                     "0.2.0-rc.1",
                                     "0.2.0",
                                     "0.10.0",
                                     "1.0.0",
                                     "18446744073709551615.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        auto const older = ReleaseVersion::parse(ascending[i]), newer = ReleaseVersion::parse(ascending[i + 1]);
        ASSERT_TRUE(older && newer);
        EXPECT_LT(*older, *newer);
        EXPECT_GT(*newer, *older);
    }
    EXPECT_EQ(*ReleaseVersion::parse("1.2.3+build.7"), *ReleaseVersion::parse("1.2.3")) << "build metadata has no say";
}

TEST(ReleaseVersion, RefusesWhatIsNotASemanticVersion)
{
    for (auto const* text : {"", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+",
                             "1.2.3-a_b", " 1.2.3", "18446744073709551616.0.0", "1.x.3"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReleaseVersion::parse(text));
    }
}

}  // namespace
}  // namespace tovi::framework::plugins
