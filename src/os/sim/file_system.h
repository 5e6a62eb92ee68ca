#pragma once
// The simulated file system is the real one, reached through std::filesystem, with the rules a
// replace follows on Windows: a link is written through, the replaced file keeps its permissions
// (on Windows std::filesystem's permissions are the read-only attribute), a read-only file or a
// folder is refused. Not modelled: the flush to disk, the system's own error codes (these are
// errno values on every system).

#include "os/file_system.h"

#include <mutex>
#include <optional>

namespace sim {

class FileSystem final : public os::FileSystem {
public:
    std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                      std::string_view content) override;
    std::expected<void, std::error_code> create_new(std::filesystem::path const& path) override;

    // The next replace or create fails with `error` and touches nothing.
    void fail_next(std::error_code error);

private:
    std::mutex m_mutex;
    std::optional<std::error_code> m_failure;
};

}  // namespace sim
