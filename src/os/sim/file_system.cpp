#include "os/sim/file_system.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tovi::sim {
namespace {

namespace fs = std::filesystem;

constexpr auto write_permissions = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

std::unexpected<std::error_code> failed(std::errc error) { return std::unexpected(std::make_error_code(error)); }

class Copy final : public os::MappedFile {
public:
    explicit Copy(std::vector<std::byte> bytes) : m_bytes(std::move(bytes)) {}
    std::span<std::byte const> bytes() const override { return m_bytes; }

private:
    std::vector<std::byte> m_bytes;
};

}  // namespace

std::expected<std::unique_ptr<os::MappedFile>, std::error_code> FileSystem::map_file(fs::path const& path)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    std::error_code error;
    auto const status = fs::status(path, error);
    if (error)
        return std::unexpected(error);
    if (fs::is_directory(status))
        return failed(std::errc::is_a_directory);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failed(std::errc::permission_denied);
    std::vector<std::byte> bytes(static_cast<std::size_t>(fs::file_size(path, error)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (error || static_cast<std::size_t>(in.gcount()) != bytes.size())
        return failed(std::errc::io_error);
    return std::make_unique<Copy>(std::move(bytes));
}

std::expected<void, std::error_code> FileSystem::replace_file(fs::path const& path, std::string_view content)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    std::error_code error;
    auto destination = path;
    if (fs::is_symlink(path, error)) {
        destination = fs::weakly_canonical(path, error);
        if (error)
            return std::unexpected(error);
    }
    auto const existing = fs::status(destination, error);  // a missing file is no error here
    if (fs::is_directory(existing))
        return failed(std::errc::is_a_directory);
    bool const exists = fs::exists(existing);
    if (exists && (existing.permissions() & write_permissions) == fs::perms::none)
        return failed(std::errc::permission_denied);
    if (auto const folder = destination.parent_path(); !folder.empty() && !fs::is_directory(folder, error))
        return failed(std::errc::no_such_file_or_directory);

    auto temporary = destination;
    temporary += ".replacing";
    auto const discard = [&](std::error_code failure) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(failure);
    };
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out)
        return discard(std::make_error_code(std::errc::io_error));
    error.clear();
    if (exists)
        fs::permissions(temporary, existing.permissions(), fs::perm_options::replace, error);
    if (!error)
        fs::rename(temporary, destination, error);
    if (error)
        return discard(error);
    return {};
}

std::expected<void, std::error_code> FileSystem::replace_private_file(fs::path const& path, std::string_view content)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error)))
        return failed(std::errc::is_a_directory);
    if (auto const folder = path.parent_path(); !folder.empty() && !fs::is_directory(folder, error))
        return failed(std::errc::no_such_file_or_directory);
    // A name nothing has, not even a dangling link, so that the stream below opens no one else's file.
    auto temporary = path;
    temporary += ".private";
    for (int n = 2; fs::symlink_status(temporary, error).type() != fs::file_type::not_found; ++n) {
        temporary = path;
        temporary += ".private." + std::to_string(n);
    }
    auto const discard = [&](std::error_code failure) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(failure);
    };
    std::ofstream out(temporary, std::ios::binary);
    error.clear();
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error)
        return discard(error);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out)
        return discard(std::make_error_code(std::errc::io_error));
    fs::rename(temporary, path, error);  // a link at `path` is replaced itself
    if (error)
        return discard(error);
    return {};
}

void FileSystem::fail_next(std::error_code error)
{
    std::lock_guard lock(m_mutex);
    m_failure = error;
}

// Not one step: the sim's callers are the test's only writers.
std::expected<void, std::error_code> FileSystem::create_new(fs::path const& path)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)))
        return failed(std::errc::file_exists);
    if (auto const folder = path.parent_path(); !folder.empty() && !fs::is_directory(folder, error))
        return failed(std::errc::no_such_file_or_directory);
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return failed(std::errc::permission_denied);
    return {};
}

}  // namespace tovi::sim
