#include "os/linux/file_system.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <utility>

namespace tovi::os::lnx {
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
// file system. O_EXCL never opens what is there, a link included.
std::expected<std::pair<fs::path, int>, std::error_code> create_beside(fs::path const& destination, mode_t mode = 0666)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto temporary =
            destination.parent_path() / fmt::format(".{}.{:08x}.tmp", destination.filename().string(), random());
        int const descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0)
            return std::pair{std::move(temporary), descriptor};
        if (errno != EEXIST)
            return std::unexpected(last_error());
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

class Mapping final : public os::MappedFile {
public:
    Mapping(void* address, std::size_t size) : m_address(address), m_size(size) {}
    Mapping(Mapping const&) = delete;
    Mapping& operator=(Mapping const&) = delete;
    ~Mapping() override
    {
        if (m_size > 0)
            ::munmap(m_address, m_size);
    }
    std::span<std::byte const> bytes() const override { return {static_cast<std::byte const*>(m_address), m_size}; }

private:
    void* m_address;
    std::size_t m_size;
};
constexpr mode_t private_mode = 0600;

// Creates the new file with `mode` (or the default, when none) and renames it over `destination`.
std::expected<void, std::error_code> write_and_rename(fs::path const& destination, std::optional<mode_t> mode,
                                                      std::string_view content)
{
    auto created = create_beside(destination, mode.value_or(0666));
    if (!created)
        return std::unexpected(created.error());
    auto const& [temporary, descriptor] = *created;
    FileDescriptor file(descriptor);
    auto const discard = [&](std::error_code failure) {
        ::unlink(temporary.c_str());
        return std::unexpected(failure);
    };
    // The creation mode passed the umask; the mode asked for is the one the file ends with.
    if (mode && ::fchmod(file.get(), *mode) != 0)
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

}  // namespace

std::expected<std::unique_ptr<os::MappedFile>, std::error_code> FileSystem::map_file(fs::path const& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::unexpected(last_error());
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return std::unexpected(last_error());
    if (S_ISDIR(status.st_mode))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    auto const size = static_cast<std::size_t>(status.st_size);
    if (size == 0)  // mmap refuses a length of zero
        return std::make_unique<Mapping>(nullptr, 0);
    void* const address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (address == MAP_FAILED)
        return std::unexpected(last_error());
    // Read once from start to end: read ahead, and let pages already read go first.
    ::madvise(address, size, MADV_SEQUENTIAL);
    return std::make_unique<Mapping>(address, size);
}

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

    return write_and_rename(destination, exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt,
                            content);
}

std::expected<void, std::error_code> FileSystem::replace_private_file(fs::path const& path, std::string_view content)
{
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    // The rename replaces a link at `path` itself, never the file it names.
    return write_and_rename(path, private_mode, content);
}

std::expected<void, std::error_code> FileSystem::create_new(fs::path const& path)
{
    FileDescriptor const file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return std::unexpected(last_error());
    return {};
}

}  // namespace tovi::os::lnx
