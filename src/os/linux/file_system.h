#pragma once
// Replacing a file on Linux: a new file beside it (O_EXCL), given the old file's mode, written,
// fsync'ed and renamed over the old one. Any thread.

#include "os/file_system.h"

namespace os::lnx {

class FileSystem final : public os::FileSystem {
public:
    std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                      std::string_view content) override;
    std::expected<void, std::error_code> create_new(std::filesystem::path const& path) override;
};

}  // namespace os::lnx
