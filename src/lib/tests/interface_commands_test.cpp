#include "lib/interface_commands.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace tovi {
namespace {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

class WriteTextFile : public ::testing::Test {
protected:
    WriteTextFile() : root(fs::path(::testing::TempDir()) / fmt::format("tovi-write-{}", ::getpid()))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~WriteTextFile() override { fs::remove_all(root); }

    std::expected<void, std::string> write(fs::path const& path, std::string const& content)
    {
        return write_text_file(path.string(), content,
                               [&](fs::path const& candidate) { return chosen.contains(candidate); });
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(root), {})); }

    fs::path root;
    std::set<fs::path> chosen;
};

TEST_F(WriteTextFile, ReplacesTheWholeFileWithTheContentAsGiven)
{
    auto const path = root / "words.txt";
    chosen.insert(path);
    std::ofstream(path) << "a much longer old content\n";
    ::chmod(path.c_str(), 0640);

    ASSERT_TRUE(write(path, "new\r\nlines 中文"));
    EXPECT_EQ(read_file(path), "new\r\nlines 中文");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the user's permissions survive

    ASSERT_TRUE(write(path, ""));
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(WriteTextFile, RefusesPathsTheUserDidNotChoose)
{
    auto const path = root / "other.txt";
    auto const result = write(path, "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              fmt::format("Refusing to write {}: the file was not chosen in a save dialog", path.string()));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(WriteTextFile, ReportsSystemErrorsAndLeavesNothingHalfWritten)
{
    auto const missing = root / "missing" / "words.txt";
    auto const folder = root / "folder";
    fs::create_directories(folder);
    chosen = {missing, folder};
    EXPECT_EQ(write(missing, "x").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(write(folder, "x").error(), "Is a directory (os error 21)");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteTextFile, WritesThroughALinkAndLeavesAReadOnlyFileAlone)
{
    auto const file = root / "words.txt";
    auto const link = root / "link.txt";
    auto const locked = root / "locked.txt";
    std::ofstream(file) << "old";
    fs::create_symlink(file, link);
    std::ofstream(locked) << "kept";
    ::chmod(locked.c_str(), 0444);
    chosen = {link, locked};

    ASSERT_TRUE(write(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
    EXPECT_EQ(read_file(file), "new");

    EXPECT_EQ(write(locked, "x").error(), "Permission denied (os error 13)");
    EXPECT_EQ(read_file(locked), "kept");
    EXPECT_EQ(entries(), 3u) << "no temporary file left behind";
}

TEST(InterfaceCommands, FlagsConstantsAndLogLines)
{
    log::test::LogCapture log;
    sim::AudioEngine engine;
    AppState state(engine);
    state.is_processing = true;
    clear_processing(state);
    clear_processing(state);
    EXPECT_FALSE(state.is_processing);
    EXPECT_EQ(log.lines_containing("[clear_processing] Processing complete, unlocking").size(), 2u);

    set_onboarding_mode(state, true);
    EXPECT_TRUE(state.onboarding_mode);
    EXPECT_TRUE(log.logged("[Onboarding] Mode set to: true"));

    log_from_frontend("two\nlines");
    log_from_frontend("");
    EXPECT_TRUE(log.logged("[Frontend] two\nlines"));
    // The recorder's thread may log meanwhile: look at our own lines only.
    EXPECT_TRUE(log.lines_containing("[Frontend]").back().ends_with("] [Frontend] "));

    EXPECT_TRUE(can_paste_to_focused());
    EXPECT_EQ(get_app_version(), "0.1.20");
    EXPECT_EQ(check_app_location_cmd(), "normal");
    EXPECT_EQ(cleanup_all_app_data_cmd().error(), "此命令仅在 macOS 上可用");
    EXPECT_NE(greet("Ada").find("Ada"), std::string::npos);
    EXPECT_FALSE(is_autostart_launch());
}

}  // namespace
}  // namespace tovi
