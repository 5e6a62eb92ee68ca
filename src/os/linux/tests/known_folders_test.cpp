#include "os/linux/known_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace tovi::os::lnx {

TEST(LinuxKnownFolders, FollowsTheXdgVariablesAndTheirDefaults)
{
    using Environment = std::map<std::string, std::string>;
    struct Case {
        std::string_view name;
        Environment environment;
        KnownFolder folder;
        std::optional<std::filesystem::path> expected;
    };
    Case const cases[] = {
        {"data home set", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, KnownFolder::LocalAppData, "/data"},
        {"data home unset", {{"HOME", "/home/u"}}, KnownFolder::LocalAppData, "/home/u/.local/share"},
        {"data home relative",
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         KnownFolder::LocalAppData,
         "/home/u/.local/share"},
        {"profile", {{"HOME", "/home/u"}}, KnownFolder::Profile, "/home/u"},
        {"temp set", {{"TMPDIR", "/scratch"}}, KnownFolder::Temp, "/scratch"},
        {"temp unset", {}, KnownFolder::Temp, "/tmp"},
        {"temp empty", {{"TMPDIR", ""}}, KnownFolder::Temp, "/tmp"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        KnownFolders folders([&](char const* name) -> std::optional<std::string> {
            if (auto found = c.environment.find(name); found != c.environment.end())
                return found->second;
            return std::nullopt;
        });
        EXPECT_EQ(folders.folder(c.folder), c.expected);
    }
}

TEST(LinuxKnownFolders, KnowsTheWorkingDirectory)
{
    KnownFolders folders;
    EXPECT_EQ(folders.working_directory(), std::filesystem::current_path());
}

}  // namespace tovi::os::lnx
