#pragma once
// "plugin:store|<command>": small JSON key-value files that every window shares ("settings.json"
// keeps the sign-in backup). They live in one folder the program names, opened by a path relative
// to it; an absolute path, a ".." step or an empty path is refused.
//   load {path}            -> rid: one per path for the page's lifetime; it dies when the page
//                             reloads or its window goes
//   get {rid, key}         -> [value, exists], [null, false] for a missing key
//   set {rid, key, value}  -> null; every window sees the value at once
//   delete {rid, key}      -> whether the key was there
//   clear {rid}, save {rid} -> null;  keys {rid} -> the keys
// Each file is read from disk once into one map that every window uses; changes reach the disk only
// on save. The folder is kept 0700 and the files 0600 (they hold credentials), each save a private
// replace (os::FileSystem::replace_private_file: a new file made exclusively, never through a link,
// renamed over the target). A file that cannot be read as a JSON object starts empty and is moved
// aside (0600, under a name nothing has) at the first save instead of being overwritten.
// Main thread only, like every plugin invoke, so nothing here locks.

#include "framework/app.h"
#include "os/file_system.h"

#include <cstdint>
#include <filesystem>
#include <map>

namespace tovi::framework::plugins {

class StorePlugin final : public Plugin {
public:
    // `folder`: where the files live; none (empty) refuses every load. `files` writes them; it
    // outlives the plugin.
    StorePlugin(std::filesystem::path folder, os::FileSystem& files) : m_folder(std::move(folder)), m_file_system(files)
    {
    }
    std::string_view name() const override { return "store"; }
    void invoke(std::string_view command, Invoke call) override;
    void page_gone(std::string_view label) override;

private:
    struct File {
        Json values = Json::object();
        bool kept_aside_at_save = false;  // what is on disk did not parse: never overwrite it
    };
    struct Handle {
        std::string window;
        std::string path;
    };

    std::expected<std::uint64_t, Error> load(std::string const& window, std::string const& path);
    std::expected<File*, Error> file_of(Invoke const& call);
    std::expected<void, Error> save(std::string const& path, File& file);

    std::filesystem::path const m_folder;
    os::FileSystem& m_file_system;
    std::map<std::string, File, std::less<>> m_files;  // by normalised relative path
    std::map<std::uint64_t, Handle> m_handles;         // by rid
    std::uint64_t m_next_rid = 1;
};

}  // namespace tovi::framework::plugins
