#pragma once
// Replacing a file on Windows: a new file beside it, written through to the disk, then put in the
// old one's place with ReplaceFileW, which gives it the old file's attributes and access list; a
// file that did not exist is moved into place with MoveFileExW, written through. Any thread.

#include "os/file_system.h"

namespace os::win32 {

class FileSystem final : public os::FileSystem {
public:
    std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                      std::string_view content) override;
    std::expected<void, std::error_code> create_new(std::filesystem::path const& path) override;
};

}  // namespace os::win32
