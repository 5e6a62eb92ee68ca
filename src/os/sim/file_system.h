#pragma once
// The simulated file system is the real one, reached through std::filesystem, with the rules a
// replace follows on Windows: a link is written through, the replaced file keeps its permissions
// (on Windows std::filesystem's permissions are the read-only attribute), a read-only file or a
// folder is refused. A private replace makes its new file 0600 before writing and renames it over
// a link rather than through it. A mapped file is a copy of its bytes taken when mapped. Not
// modelled: the flush to disk, pages read on demand, the system's own error codes (these are errno
// values on every system).

#include "os/file_system.h"

#include <mutex>
#include <optional>

namespace tovi::sim {

class FileSystem final : public os::FileSystem {
public:
    std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                      std::string_view content) override;
    std::expected<std::unique_ptr<os::MappedFile>, std::error_code>
    map_file(std::filesystem::path const& path) override;
    std::expected<void, std::error_code> replace_private_file(std::filesystem::path const& path,
                                                              std::string_view content) override;
    std::expected<void, std::error_code> create_new(std::filesystem::path const& path) override;

    // The next replace (of either kind), map or create fails with `error` and touches nothing.
    void fail_next(std::error_code error);

private:
    std::mutex m_mutex;
    std::optional<std::error_code> m_failure;
};

}  // namespace tovi::sim
