#pragma once
// Replacing a file on Linux: a new file beside it (O_EXCL, O_NOFOLLOW, a random name), given the
// old file's mode or 0600 for a private one, written, fsync'ed and renamed over the old one. Mapping
// one: mmap, private and read-only. Any thread.

#include "os/file_system.h"

namespace tovi::os::lnx {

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

}  // namespace tovi::os::lnx
