#pragma once
// Replacing a file on Windows: a new file beside it, written through to the disk, then put in the
// old one's place with ReplaceFileW, which gives it the old file's attributes and access list; a
// file that did not exist is moved into place with MoveFileExW, written through. A private file
// is made new under a name nobody used, with an access list for the current user alone from its
// creation, and moved over the old name: a link there is replaced, never followed. A mapped file is
// a read-only file mapping. Any thread.

#include "os/file_system.h"

namespace tovi::os::win32 {

class FileSystem final : public os::FileSystem {
public:
    std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                      std::string_view content) override;
    std::expected<std::unique_ptr<os::MappedFile>, std::error_code>
    map_file(std::filesystem::path const& path) override;
    std::expected<void, std::error_code> replace_private_file(std::filesystem::path const& path,
                                                              std::string_view content) override;
    std::expected<void, std::error_code> create_new(std::filesystem::path const& path) override;
};

}  // namespace tovi::os::win32
