#include "lib/stored_session.h"

#include "lib/testing/shell_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tovi {
namespace {

using test::ShellFixture;
using test::ShellOptions;
namespace fs = std::filesystem;

void write_settings(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ReadStoredSession, TakesOnlyTwoNonEmptyStringsFromAPlainJsonObject)
{
    struct Case {
        std::string_view name;
        std::optional<std::string> file;  // none: no file
        std::optional<std::string> sid, uid;
    };
    Case const cases[] = {
        {"both keys", R"({"auth_sid": "s1", "auth_uid": "u1", "onboarding_completed": true})", "s1", "u1"},
        {"no file", std::nullopt, {}, {}},
        {"only the session id", R"({"auth_sid": "s1"})", {}, {}},
        {"an empty user id", R"({"auth_sid": "s1", "auth_uid": ""})", {}, {}},
        {"cleared at sign-out", R"({"auth_sid": null, "auth_uid": null})", {}, {}},
        {"a number", R"({"auth_sid": 7, "auth_uid": "u1"})", {}, {}},
        {"not an object", R"(["s1", "u1"])", {}, {}},
        {"cut short", R"({"auth_sid": "s1", "auth_uid": "u1")", {}, {}},
        {"too large to be the pages' file",
         R"({"auth_sid": "s1", "auth_uid": "u1", "pad": ")" + std::string(1024 * 1024, 'x') + "\"}",
         {},
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const folder = fs::path(testing::TempDir()) / "stored-session";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.file)
            write_settings(folder / settings_file_name, *c.file);
        auto const session = read_stored_session(folder / settings_file_name);
        EXPECT_EQ(session ? std::optional(session->sid) : std::nullopt, c.sid);
        EXPECT_EQ(session ? std::optional(session->uid) : std::nullopt, c.uid);
        fs::remove_all(folder);
    }
}

TEST(ReadStoredSession, RefusesAFileReachedThroughALink)
{
    auto const folder = fs::path(testing::TempDir()) / "stored-session-link";
    fs::remove_all(folder);
    write_settings(folder / "elsewhere.json", R"({"auth_sid": "s1", "auth_uid": "u1"})");
    std::error_code error;
    fs::create_symlink(folder / "elsewhere.json", folder / settings_file_name, error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_FALSE(read_stored_session(folder / settings_file_name));
    fs::remove_all(folder);
}

TEST(SetupWithoutPages, SignsInFromTheSettingsFileAtTheBuildsAddress)
{
    struct Case {
        std::string_view name;
        Pages pages;
        std::optional<std::string> file;
        bool signed_in;
    };
    std::string const stored = R"({"auth_sid": "stored-sid-7f3", "auth_uid": "stored-uid-2c9"})";
    Case const cases[] = {
        {"without pages, a stored session", Pages::None, stored, true},
        {"without pages, nothing stored", Pages::None, std::nullopt, false},
        // The main page restores it then; the core takes nothing from the file on its own.
        {"with pages", Pages::Shown, stored, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture shell(ShellOptions{.start = false, .pages = c.pages});
        auto const folder = store_folder(shell.desktop.known_folders());
        if (c.file)
            write_settings(folder / settings_file_name, *c.file);
        shell.start();
        EXPECT_EQ(is_logged_in(shell.state()), c.signed_in);
        if (c.signed_in) {
            EXPECT_EQ(**shell.state().uid.lock(), std::optional<std::string>("stored-uid-2c9"));
            EXPECT_EQ(**shell.state().api_base_url.lock(), TOVI_SITE_BASE_URL);
        }
        EXPECT_TRUE(shell.log.logged("[App] Setup complete"));
        EXPECT_TRUE(shell.log.never_logged("stored-sid-7f3"));
    }
}

}  // namespace
}  // namespace tovi
