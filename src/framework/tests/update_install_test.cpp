#include "framework/plugins/update_install.h"
#include "os/linux/file_system.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace tovi::framework::plugins {
namespace {

namespace fs = std::filesystem;
constexpr auto program_mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

std::string read_file(fs::path const& path)
{
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored))
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ContentDigest digest_of(std::string_view content)
{
    ContentHasher hasher;
    hasher.update(content);
    return hasher.finish();
}

std::vector<std::string> names_in(fs::path const& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto const& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// A folder "bin" with the program file ("tovi-app", 0750, old bytes) and, beside it, the
// downloaded and verified new bytes.
struct UpdateInstallTest : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/tovi-install-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        root = pattern;
        bin = root / "bin";
        program = bin / "tovi-app";
        package = root / "update.download";
        fs::create_directory(bin);
        std::ofstream(program, std::ios::binary) << "old program";
        fs::permissions(program, program_mode, fs::perm_options::replace);
        std::ofstream(package, std::ios::binary) << "new program";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(bin, fs::perms::owner_all, fs::perm_options::replace, ignored);
        fs::remove_all(root, ignored);
    }
    std::string error_over(fs::path const& target, std::string_view reason) const
    {
        return fmt::format("cannot install the update over {}: {}", target.string(), reason);
    }

    fs::path root, bin, program, package;
    os::lnx::FileSystem files;
};

TEST_F(UpdateInstallTest, ReplacesTheProgramKeepingItsMode)
{
    auto const installed = install_update_file(files, package, digest_of("new program"), program);
    ASSERT_TRUE(installed) << installed.error().text();
    EXPECT_EQ(read_file(program), "new program");
    EXPECT_EQ(fs::status(program).permissions(), program_mode);
    EXPECT_EQ(names_in(bin), std::vector<std::string>{"tovi-app"}) << "a temporary file was left";
}

TEST_F(UpdateInstallTest, FailureNamesPathAndReasonAndLeavesTheProgramAlone)
{
    struct Case {
        std::string_view name;
        std::function<fs::path()> target;  // prepares the target and answers it
        std::string_view reason;
        ContentDigest verified = digest_of("new program");
    };
    Case const cases[] = {
        {"program file missing", [&] { return bin / "absent"; }, "No such file or directory"},
        {"its folder is a file", [&] { return program / "tovi-app"; }, "Not a directory"},
        {"program is a folder",
         [&] {
             fs::create_directory(bin / "folder");
             return bin / "folder";
         },
         "it is not a regular file"},
        // Read-only for everyone, root included: procfs takes no new file either.
        {"program nobody may write", [] { return fs::path("/proc/version"); }, "cannot replace it: Permission denied"},
        {"bytes changed after the check", [&] { return program; },
         "the downloaded update changed after its signature was verified", digest_of("other bytes")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const target = c.target();
        auto const before = read_file(target);
        auto const installed = install_update_file(files, package, c.verified, target);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().text(), error_over(target, c.reason));
        EXPECT_EQ(read_file(target), before);
        EXPECT_EQ(read_file(program), "old program");
        auto const left = names_in(target.parent_path());
        EXPECT_TRUE(std::ranges::none_of(left, [](auto const& name) {
            return name.find(".update-") != std::string::npos;
        })) << "a temporary file was left";
    }
}

TEST_F(UpdateInstallTest, ReadOnlyFolderIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, for whom a read-only folder is writable; "
                        "FailureNamesPathAndReasonAndLeavesTheProgramAlone covers a folder root cannot write";
    fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    auto const installed = install_update_file(files, package, digest_of("new program"), program);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text(), error_over(program, "cannot replace it: Permission denied"));
    EXPECT_EQ(read_file(program), "old program");
    EXPECT_EQ(names_in(bin), std::vector<std::string>{"tovi-app"});
}

}  // namespace
}  // namespace tovi::framework::plugins
