#include "lib/interface_commands.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"
#include "os/sim/file_system.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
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
    ~WriteTextFile() override
    {
        // Windows removes no read-only file.
        std::error_code ignored;
        for (auto const& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(root);
    }

    std::expected<void, std::string> write(fs::path const& path, std::string const& content)
    {
        return write_text_file(files, path.string(), content,
                               [&](fs::path const& candidate) { return chosen.contains(candidate); });
    }

    fs::path root;
    std::set<fs::path> chosen;
    sim::FileSystem files;
};

TEST_F(WriteTextFile, WritesTheContentAsGivenOrAnswersTheSystemsText)
{
    struct Case {
        std::string_view name;
        fs::path path;
        std::function<void()> prepare;
        std::string error, content_after;
    };
    auto const read_only = root / "locked.txt";
    Case const cases[] = {
        {"a new file", root / "words.txt", {}, "", "new\r\nlines 中文"},
        {"a missing folder", root / "missing" / "words.txt", {}, "No such file or directory (os error 2)", ""},
        {"a folder", root / "folder", [&] { fs::create_directory(root / "folder"); }, "Is a directory (os error 21)",
         ""},
        {"a read-only file", read_only,
         [&] {
             std::ofstream(read_only) << "kept";
             fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "Permission denied (os error 13)", "kept"},
        {"a write that takes no byte", root / "short.txt", [&] { files.fail_next(os::write_zero_error()); },
         "failed to write whole buffer", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        chosen.insert(c.path);
        if (c.prepare)
            c.prepare();
        auto const written = write(c.path, "new\r\nlines 中文");
        EXPECT_EQ(written ? "" : written.error(), c.error);
        EXPECT_EQ(read_file(c.path), c.content_after);
    }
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
    EXPECT_TRUE(log.logged("[Frontend] two\\nlines")) << "a page writes no line of its own";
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
