// "plugin:store|...": files shared by every window, private on disk, written atomically.

#include "framework/plugins/store.h"
#include "framework/tests/test_app.h"
#include "log/testing/log_capture.h"
#include "os/sim/file_system.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tovi::framework {
namespace {

namespace fs = std::filesystem;
using test::dumped;
using test::TestApp;

std::string contents(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(fs::path const& path, std::string const& text) { std::ofstream(path, std::ios::binary) << text; }

struct StoreTest : ::testing::Test {
    void SetUp() override
    {
        root = fs::temp_directory_path() / fmt::format("tovi-store-test-{}-{}", ::getpid(),
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        folder = root / "com.tovi.client";
        test = launch();
    }
    void TearDown() override { fs::remove_all(root); }

    // An app on the store folder, as one run of the program.
    TestApp launch()
    {
        auto context = test::test_context();
        for (auto const* command : {"load", "get", "set", "save", "clear", "delete", "keys", "has"})
            context.authority.allow(std::string("plugin:store|") + command, {{"*"}, std::nullopt});
        builders.emplace_back(std::make_unique<Builder>());
        builders.back()->plugin(std::make_unique<plugins::StorePlugin>(folder, files));
        auto app = TestApp::build(*builders.back(), std::move(context));
        app.start();
        return app;
    }

    std::string call(TestApp& app, std::string const& label, std::string const& command, Json args)
    {
        return dumped(app.page(label).invoke("plugin:store|" + command, std::move(args)));
    }
    std::uint64_t load(TestApp& app, std::string const& label, std::string const& path = "settings.json")
    {
        auto const answer = app.page(label).invoke("plugin:store|load", {{"path", path}});
        EXPECT_TRUE(answer && (*answer)["ok"] == true) << dumped(answer);
        return answer ? (*answer)["value"].get<std::uint64_t>() : 0;
    }

    fs::path root, folder;
    sim::FileSystem files;
    std::vector<std::unique_ptr<Builder>> builders;
    TestApp test;
};

TEST_F(StoreTest, WindowsShareValuesAtOnceAndSaveKeepsThemPrivate)
{
    auto const main = load(test, "main");
    auto const onboarding = load(test, "onboarding");
    EXPECT_EQ(call(test, "main", "set", {{"rid", main}, {"key", "auth_sid"}, {"value", "sid-1"}}),
              R"({"ok":true,"value":null})");
    EXPECT_EQ(call(test, "onboarding", "get", {{"rid", onboarding}, {"key", "auth_sid"}}),
              R"({"ok":true,"value":["sid-1",true]})");
    EXPECT_EQ(call(test, "onboarding", "get", {{"rid", onboarding}, {"key", "auth_uid"}}),
              R"({"ok":true,"value":[null,false]})");
    EXPECT_FALSE(fs::exists(folder / "settings.json"));  // nothing reaches the disk before save

    // A file already there is replaced, not written over: a link to the old one keeps the old text.
    fs::create_directories(folder);
    write(folder / "settings.json", R"({"terminal_id":"t-1"})");
    fs::create_hard_link(folder / "settings.json", root / "old-settings.json");
    EXPECT_EQ(call(test, "onboarding", "save", {{"rid", onboarding}}), R"({"ok":true,"value":null})");
    EXPECT_EQ(Json::parse(contents(folder / "settings.json")), (Json{{"auth_sid", "sid-1"}}));
    EXPECT_EQ(contents(root / "old-settings.json"), R"({"terminal_id":"t-1"})");
#ifndef _WIN32
    // On Windows the folder under the user's profile is private by the profile's access rules, which
    // std::filesystem does not show: its modes there tell only the read-only attribute.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "settings.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no temporary left

    // The next run reads what was saved.
    auto next = launch();
    auto const again = load(next, "result");
    EXPECT_EQ(call(next, "result", "get", {{"rid", again}, {"key", "auth_sid"}}),
              R"({"ok":true,"value":["sid-1",true]})");
    EXPECT_EQ(call(next, "result", "keys", {{"rid", again}}), R"({"ok":true,"value":["auth_sid"]})");
    EXPECT_EQ(call(next, "result", "delete", {{"rid", again}, {"key", "auth_sid"}}), R"({"ok":true,"value":true})");
    EXPECT_EQ(call(next, "result", "delete", {{"rid", again}, {"key", "auth_sid"}}), R"({"ok":true,"value":false})");
    EXPECT_EQ(call(next, "result", "set", {{"rid", again}, {"key", "a"}, {"value", {1, 2}}}),
              R"({"ok":true,"value":null})");
    EXPECT_EQ(call(next, "result", "clear", {{"rid", again}}), R"({"ok":true,"value":null})");
    EXPECT_EQ(call(next, "result", "keys", {{"rid", again}}), R"({"ok":true,"value":[]})");
    EXPECT_EQ(call(next, "result", "set", {{"rid", again}, {"key", "a"}}),
              R"({"ok":false,"error":"missing store value"})");
    EXPECT_EQ(call(next, "result", "has", {{"rid", again}, {"key", "a"}}),
              R"({"ok":false,"error":"command has not found"})");
}

TEST_F(StoreTest, PathsThatLeaveTheFolderOrNameNoFileAreRefused)
{
    fs::create_directories(folder / "webview");
    struct Case {
        std::string path, error;
    };
    Case const cases[] = {
        {"", R"(invalid store path \"\")"},
        {"/etc/passwd", R"(invalid store path \"/etc/passwd\")"},
        {"../settings.json", R"(invalid store path \"../settings.json\")"},
        {"a/../../settings.json", R"(invalid store path \"a/../../settings.json\")"},
        {".", R"(invalid store path \".\")"},
        {"sub/", R"(invalid store path \"sub/\")"},
        {"webview", R"(store path \"webview\" is not a file)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(call(test, "main", "load", {{"path", c.path}}),
                  fmt::format(R"({{"ok":false,"error":"{}"}})", c.error));
    }
    EXPECT_EQ(call(test, "main", "load", Json::object()), R"({"ok":false,"error":"missing store path"})");
    // Spellings of one file are one file.
    EXPECT_EQ(load(test, "main", "a/../settings.json"), load(test, "main", "./settings.json"));
}

TEST_F(StoreTest, AFileThatDoesNotParseStartsEmptyAndIsKeptAsideAtTheFirstSave)
{
    log::test::LogCapture log;
    fs::create_directories(folder);
    write(folder / "settings.json", R"({"auth_sid": "sid-secret", )");
    auto const rid = load(test, "main");
    EXPECT_EQ(call(test, "main", "get", {{"rid", rid}, {"key", "auth_sid"}}), R"({"ok":true,"value":[null,false]})");
    EXPECT_TRUE(log.logged("[Store] settings.json is not a readable JSON object"));
    EXPECT_TRUE(log.never_logged("sid-secret"));

    ASSERT_EQ(call(test, "main", "set", {{"rid", rid}, {"key", "onboarding_completed"}, {"value", true}}),
              R"({"ok":true,"value":null})");
    ASSERT_EQ(call(test, "main", "save", {{"rid", rid}}), R"({"ok":true,"value":null})");
    EXPECT_EQ(contents(folder / "settings.json.corrupt"), R"({"auth_sid": "sid-secret", )");
    EXPECT_EQ(Json::parse(contents(folder / "settings.json")), (Json{{"onboarding_completed", true}}));
    // Only the unreadable original is kept aside, once.
    ASSERT_EQ(call(test, "main", "save", {{"rid", rid}}), R"({"ok":true,"value":null})");
    EXPECT_FALSE(fs::exists(folder / "settings.json.corrupt.2"));
}

TEST_F(StoreTest, LinksPlantedWhereASaveWritesLeaveTheirTargetsAlone)
{
    struct Case {
        std::string_view name;
        std::vector<std::string_view> links;  // names in the folder that point at "victim"
        std::string_view unreadable;          // the file on disk before the load; empty: none
    };
    Case const cases[] = {
        {"at the old fixed temporary name", {"settings.json.tmp"}, ""},
        {"at the file's own name", {"settings.json"}, ""},
        {"at the name the unreadable file moves to", {"settings.json.corrupt"}, R"({"auth_sid": "sid-secret", )"},
    };
    auto const victim = root / "victim";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        write(victim, "the user's own file");
        fs::permissions(victim, fs::perms::owner_all | fs::perms::others_read, fs::perm_options::replace);
        if (!c.unreadable.empty())
            write(folder / "settings.json", std::string(c.unreadable));
        for (auto const link : c.links) {
            std::error_code error;
            fs::create_symlink(victim, folder / link, error);
            if (error)
                GTEST_SKIP() << "no symbolic links here";
        }
        auto app = launch();
        auto const rid = load(app, "main");
        ASSERT_EQ(call(app, "main", "set", {{"rid", rid}, {"key", "auth_sid"}, {"value", "sid-secret"}}),
                  R"({"ok":true,"value":null})");
        ASSERT_EQ(call(app, "main", "save", {{"rid", rid}}), R"({"ok":true,"value":null})");

        EXPECT_EQ(contents(victim), "the user's own file");
        EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_all | fs::perms::others_read);
        EXPECT_FALSE(fs::is_symlink(folder / "settings.json"));
        EXPECT_EQ(Json::parse(contents(folder / "settings.json")), (Json{{"auth_sid", "sid-secret"}}));
        if (c.unreadable.empty())
            continue;
        // Moved aside beside the link, not over it, and private: it may hold the sign-in.
        auto const aside = folder / "settings.json.corrupt.2";
        EXPECT_EQ(contents(aside), c.unreadable);
        EXPECT_EQ(fs::status(aside).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(StoreTest, RidsBelongToOnePageLoad)
{
    auto const first = load(test, "main");
    EXPECT_EQ(load(test, "main"), first);  // one rid per path per page load
    ASSERT_EQ(call(test, "main", "set", {{"rid", first}, {"key", "k"}, {"value", "v"}}), R"({"ok":true,"value":null})");
    auto const invalid = fmt::format(R"({{"ok":false,"error":"resource id {} is invalid"}})", first);
    EXPECT_EQ(call(test, "toast", "get", {{"rid", first}, {"key", "k"}}), invalid);  // another page's rid

    test.page("main").reload();
    EXPECT_EQ(call(test, "main", "get", {{"rid", first}, {"key", "k"}}), invalid);
    auto const second = load(test, "main");
    EXPECT_NE(second, first);
    // The file's values outlive the page.
    EXPECT_EQ(call(test, "main", "get", {{"rid", second}, {"key", "k"}}), R"({"ok":true,"value":["v",true]})");
}

}  // namespace
}  // namespace tovi::framework
