// What every os::FileSystem does when it replaces, maps or creates a file.

#include "os/contract/contract.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tovi::os::contract {
namespace {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::set<fs::path> names_in(fs::path const& folder)
{
    std::set<fs::path> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Makes what lies at a path before the write; false when this system cannot make it.
using Prepare = std::function<bool(fs::path const& path)>;

Prepare existing_file(std::string content, fs::perms permissions)
{
    return [=](fs::path const& path) {
        std::ofstream(path, std::ios::binary) << content;
        fs::permissions(path, permissions, fs::perm_options::replace);
        return true;
    };
}

// A link at the path to a file "target.txt" beside it. libstdc++ makes no links on Windows.
bool link_to_file(fs::path const& path)
{
    std::ofstream(path.parent_path() / "target.txt", std::ios::binary) << "old";
    std::error_code error;
    fs::create_symlink("target.txt", path, error);
    return !error;
}

class FileSystemContract : public Contract {};

TEST_F(FileSystemContract, ReplacesAFileWholeOrLeavesItAsItWas)
{
    auto const files = make_file_system(scratch());
    using enum std::errc;
    auto constexpr read_write = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    auto constexpr read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct Case {
        std::string_view name;
        Prepare prepare;  // none: nothing there
        std::string_view file;
        std::string_view content;
        std::vector<std::errc> errors;             // any of these; none: the replace succeeds
        std::optional<std::string> content_after;  // of the file at `file`, when it can be read
    };
    Case const cases[] = {
        {"a new file", {}, "new.txt", "new\r\nlines 中文", {}, "new\r\nlines 中文"},
        {"over a longer file", existing_file("a much longer old content\n", read_write), "words.txt", "new", {}, "new"},
        {"empty content", existing_file("old", read_write), "words.txt", "", {}, ""},
        {"through a link", link_to_file, "link.txt", "new", {}, "new"},
        {"a read-only file", existing_file("kept", read_only), "locked.txt", "x", {permission_denied}, "kept"},
        // Windows answers access denied for a folder.
        {"a folder",
         [](fs::path const& path) { return fs::create_directory(path); },
         "folder",
         "x",
         {is_a_directory, permission_denied},
         std::nullopt},
        {"a missing folder", {}, "missing/words.txt", "x", {no_such_file_or_directory}, std::nullopt},
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const folder = scratch().folder / std::to_string(index++);
        fs::create_directories(folder);
        auto const path = folder / fs::path(c.file);
        if (c.prepare && !c.prepare(path))
            continue;
        auto const before = names_in(folder);
        auto const was_link = fs::is_symlink(path);
        std::error_code ignored;
        auto const status = fs::status(path, ignored);

        auto const replaced = files->replace_file(path, c.content);

        if (c.errors.empty()) {
            EXPECT_TRUE(replaced) << replaced.error().message();
        } else {
            ASSERT_FALSE(replaced);
            EXPECT_TRUE(std::ranges::any_of(c.errors, [&](std::errc e) { return replaced.error() == e; }))
                << replaced.error().message();
        }
        if (c.content_after) {
            EXPECT_EQ(read_file(path), *c.content_after);
        }
        if (fs::exists(status)) {
            EXPECT_EQ(fs::status(path, ignored).permissions(), status.permissions())
                << "the file keeps its permissions";
        }
        EXPECT_EQ(fs::is_symlink(path), was_link) << "a link stays a link";
        auto expected_names = before;
        if (replaced)
            expected_names.insert(path.filename());
        EXPECT_EQ(names_in(folder), expected_names) << "no temporary file is left behind";
        // A read-only file cannot be removed on Windows.
        if (fs::exists(path, ignored) && !fs::is_symlink(path))
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

// A mapped file shows exactly the file's bytes; what is not a file cannot be mapped.
TEST_F(FileSystemContract, MapsExactlyTheFilesBytes)
{
    auto const files = make_file_system(scratch());
    auto const& root = scratch().folder;
    struct Case {
        std::string_view name;
        Prepare prepare;                   // none: nothing there
        std::optional<std::string> bytes;  // none: the map fails
    };
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 253);
    Case const cases[] = {
        {"a large file", existing_file(large, fs::perms::owner_read), large},
        {"an empty file", existing_file("", fs::perms::owner_read), ""},
        {"a missing file", {}, std::nullopt},
        {"a folder", [](fs::path const& path) { return fs::create_directory(path); }, std::nullopt},
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const path = root / ("mapped-" + std::to_string(index++));
        if (c.prepare && !c.prepare(path))
            continue;
        auto const mapped = files->map_file(path);
        if (!c.bytes) {
            EXPECT_FALSE(mapped);
            continue;
        }
        ASSERT_TRUE(mapped) << mapped.error().message();
        auto const bytes = (*mapped)->bytes();
        EXPECT_TRUE(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()) == *c.bytes);
    }
}

// A private file is created fresh beside its name and moved over it: no link at any name is followed.
TEST_F(FileSystemContract, ReplacesAPrivateFileWithoutFollowingLinks)
{
    auto const files = make_file_system(scratch());
    auto const& root = scratch().folder;
    using enum std::errc;
    auto constexpr readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    // A link someone planted at a name a save might use for its new file.
    auto const link_at = [](std::string suffix) {
        return [suffix](fs::path const& path) {
            auto planted = path;
            planted += suffix;
            return link_to_file(planted);
        };
    };
    struct Case {
        std::string_view name;
        Prepare prepare;  // none: nothing there
        std::string_view file;
        std::vector<std::errc> errors;  // any of these; none: the replace succeeds
    };
    Case const cases[] = {
        {"a new file", {}, "settings.json", {}},
        {"over a file readable by all", existing_file("old", readable), "settings.json", {}},
        {"a link at the file's name", link_to_file, "settings.json", {}},
        {"a link at a fixed temporary name", link_at(".tmp"), "settings.json", {}},
        {"a link at another likely name", link_at(".private"), "settings.json", {}},
        {"a folder",
         [](fs::path const& path) { return fs::create_directory(path); },
         "folder",
         {is_a_directory, permission_denied}},
        {"a missing folder", {}, "missing/settings.json", {no_such_file_or_directory}},
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const folder = root / std::to_string(index++);
        fs::create_directories(folder);
        auto const path = folder / fs::path(c.file);
        if (c.prepare && !c.prepare(path))
            continue;
        auto const before = names_in(folder);
        auto const target = folder / "target.txt";
        std::error_code ignored;
        auto const target_permissions = fs::status(target, ignored).permissions();

        auto const replaced = files->replace_private_file(path, R"({"sid":"secret"})");

        if (c.errors.empty()) {
            ASSERT_TRUE(replaced) << replaced.error().message();
            EXPECT_FALSE(fs::is_symlink(path)) << "a link is replaced, not written through";
            EXPECT_EQ(read_file(path), R"({"sid":"secret"})");
#ifndef _WIN32
            EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
        } else {
            ASSERT_FALSE(replaced);
            EXPECT_TRUE(std::ranges::any_of(c.errors, [&](std::errc e) { return replaced.error() == e; }))
                << replaced.error().message();
        }
        if (fs::exists(target, ignored)) {
            EXPECT_EQ(read_file(target), "old") << "the file a link names is untouched";
            EXPECT_EQ(fs::status(target).permissions(), target_permissions);
        }
        auto expected_names = before;
        if (replaced)
            expected_names.insert(path.filename());
        EXPECT_EQ(names_in(folder), expected_names) << "no temporary file is left behind";
    }
}

TEST_F(FileSystemContract, CreatesANewFileOnlyWhereNothingIs)
{
    auto const files = make_file_system(scratch());
    auto const folder = scratch().folder;
    std::ofstream(folder / "taken.txt", std::ios::binary) << "kept";
    fs::create_directory(folder / "folder");
    bool const linked = link_to_file(folder / "link.txt");
    struct Case {
        std::string_view name;
        fs::path path;
        std::optional<std::errc> error;
    };
    Case const cases[] = {
        {"a new name", folder / "new.txt", std::nullopt},
        {"a file", folder / "taken.txt", std::errc::file_exists},
        {"a folder", folder / "folder", std::errc::file_exists},
        {"a link", folder / "link.txt", std::errc::file_exists},
        {"a missing folder", folder / "missing" / "new.txt", std::errc::no_such_file_or_directory},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == "a link" && !linked)
            continue;
        auto const created = files->create_new(c.path);
        if (!c.error) {
            ASSERT_TRUE(created) << created.error().message();
            EXPECT_TRUE(fs::is_regular_file(c.path));
            EXPECT_EQ(read_file(c.path), "");
        } else {
            ASSERT_FALSE(created);
            EXPECT_EQ(created.error(), *c.error) << created.error().message();
        }
    }
    EXPECT_EQ(read_file(folder / "taken.txt"), "kept");
    EXPECT_EQ(read_file(folder / "target.txt"), "old") << "written through a link";
}

}  // namespace
}  // namespace tovi::os::contract
