#include "os/linux/file_system.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace os::lnx {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

std::expected<void, std::error_code> write_all(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        auto const written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(last_error());
        if (written == 0)
            return std::unexpected(write_zero_error());
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// A new file beside `destination`, under a name nobody else uses, so the final rename stays on one
// file system.
std::expected<std::pair<fs::path, int>, std::error_code> create_beside(fs::path const& destination)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto temporary =
            destination.parent_path() / fmt::format(".{}.{:08x}.tmp", destination.filename().string(), random());
        int const descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            return std::pair{std::move(temporary), descriptor};
        if (errno != EEXIST)
            return std::unexpected(last_error());
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace

std::expected<void, std::error_code> FileSystem::replace_file(fs::path const& path, std::string_view content)
{
    // The new file is renamed over the file a link names, never over the link.
    std::error_code error;
    fs::path destination = path;
    if (fs::is_symlink(path, error)) {
        destination = fs::weakly_canonical(path, error);
        if (error)
            return std::unexpected(error);
    }
    struct stat existing {};
    bool const exists = ::stat(destination.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (exists && (existing.st_mode & 0222) == 0)
        return std::unexpected(std::make_error_code(std::errc::permission_denied));

    auto created = create_beside(destination);
    if (!created)
        return std::unexpected(created.error());
    auto const& [temporary, descriptor] = *created;
    FileDescriptor file(descriptor);
    auto const discard = [&](std::error_code failure) {
        ::unlink(temporary.c_str());
        return std::unexpected(failure);
    };
    if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        return discard(last_error());
    if (auto written = write_all(file.get(), content); !written)
        return discard(written.error());
    if (::fsync(file.get()) != 0)
        return discard(last_error());
    if (::close(file.release()) != 0)
        return discard(last_error());
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        return discard(last_error());
    return {};
}

std::expected<void, std::error_code> FileSystem::create_new(fs::path const& path)
{
    FileDescriptor const file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return std::unexpected(last_error());
    return {};
}

}  // namespace os::lnx
