#include "os/win32/file_system.h"

#include "os/win32/handle.h"
#include "os/win32/system_error.h"
#include "os/win32/user_security.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

namespace tovi::os::win32 {
namespace {

std::unexpected<std::error_code> failed(DWORD code) { return std::unexpected(system_error(code)); }
std::unexpected<std::error_code> failed_last() { return std::unexpected(last_error()); }

// The file a link names: a symbolic link or junction is written through, not replaced.
std::expected<std::wstring, std::error_code> final_path(std::wstring const& path)
{
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return failed_last();
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        auto const length = GetFinalPathNameByHandleW(file.get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                                      FILE_NAME_NORMALIZED);
        if (length == 0)
            return failed_last();
        if (length < resolved.size()) {
            resolved.resize(length);
            return resolved;
        }
        resolved.resize(length);
    }
}

// A name beside the file that no other writer, of this process or another, picks at the same time.
std::wstring temporary_name(std::wstring const& destination)
{
    static std::atomic<unsigned> counter{0};
    return destination + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
           L".replacing";
}

std::expected<void, std::error_code> write_all(HANDLE file, std::string_view content)
{
    while (!content.empty()) {
        DWORD written = 0;
        auto const chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        if (!WriteFile(file, content.data(), chunk, &written, nullptr))
            return failed_last();
        if (written == 0)
            return std::unexpected(write_zero_error());
        content.remove_prefix(written);
    }
    return {};
}

// The view of a read-only file mapping, unmapped with the object. The mapping handle is closed at
// once: the view keeps the mapping alive.
class MappedView final : public os::MappedFile {
public:
    MappedView(void const* view, std::size_t size) : m_view(view), m_size(size) {}
    ~MappedView() override
    {
        if (m_view)
            UnmapViewOfFile(m_view);
    }
    MappedView(MappedView const&) = delete;
    MappedView& operator=(MappedView const&) = delete;
    std::span<std::byte const> bytes() const override { return {static_cast<std::byte const*>(m_view), m_size}; }

private:
    void const* m_view;
    std::size_t m_size;
};

}  // namespace

std::expected<std::unique_ptr<os::MappedFile>, std::error_code> FileSystem::map_file(std::filesystem::path const& path)
{
    // Deleting stays shared so that a cache may drop the file while it is read; renaming over it
    // fails while the view exists, which the header warns of.
    Handle const file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return failed_last();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information))
        return failed_last();
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failed(ERROR_ACCESS_DENIED);
    auto const size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    if (size > std::numeric_limits<std::size_t>::max())
        return failed(ERROR_NOT_ENOUGH_MEMORY);
    // An empty file cannot be mapped at all (ERROR_FILE_INVALID): it has no bytes to show.
    if (size == 0)
        return std::make_unique<MappedView>(nullptr, 0);
    Handle const mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping)
        return failed_last();
    void const* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view)
        return failed_last();
    return std::make_unique<MappedView>(view, static_cast<std::size_t>(size));
}

std::expected<void, std::error_code> FileSystem::replace_private_file(std::filesystem::path const& path,
                                                                      std::string_view content)
{
    std::wstring const destination = path.wstring();
    // The attributes of the name itself: a link there is replaced, so what it names does not matter.
    auto const attributes = GetFileAttributesW(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return failed(ERROR_ACCESS_DENIED);

    PrivateSecurity security;
    if (!security.get())
        return failed(ERROR_INVALID_SECURITY_DESCR);
    // CREATE_NEW fails on anything at the name and follows no link; a name taken meanwhile by
    // someone else only costs another try.
    std::wstring temporary;
    Handle file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_name(destination);
        file = Handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.get(), CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return failed_last();
    }
    if (!file)
        return failed(ERROR_FILE_EXISTS);
    auto written = write_all(file.get(), content);
    if (written && !FlushFileBuffers(file.get()))
        written = failed_last();
    file = Handle();
    // MoveFileExW replaces a link at the name as it replaces a file, and keeps the new file's own
    // access list: nothing of the old one survives.
    if (written &&
        !MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        written = failed_last();
    if (!written)
        DeleteFileW(temporary.c_str());
    return written;
}

std::expected<void, std::error_code> FileSystem::replace_file(std::filesystem::path const& path,
                                                              std::string_view content)
{
    std::wstring destination = path.wstring();
    auto attributes = GetFileAttributesW(destination.c_str());
    bool const exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        auto resolved = final_path(destination);
        if (!resolved)
            return std::unexpected(resolved.error());
        destination = *resolved;
        attributes = GetFileAttributesW(destination.c_str());
    }
    // What opening the file for writing would answer; ReplaceFileW itself would take the place of a
    // read-only file.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return failed(ERROR_ACCESS_DENIED);

    auto const temporary = temporary_name(destination);
    {
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!file)
            return failed_last();
        auto written = write_all(file.get(), content);
        if (written && !FlushFileBuffers(file.get()))
            written = failed_last();
        if (!written) {
            file = Handle();
            DeleteFileW(temporary.c_str());
            return written;
        }
    }
    bool placed = false;
    if (exists) {
        placed = ReplaceFileW(destination.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr);
    }
    // The file went away meanwhile, or never was: nothing to keep, the new one moves into place.
    if (!exists || (!placed && GetLastError() == ERROR_FILE_NOT_FOUND)) {
        placed =
            MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!placed) {
        auto const error = last_error();
        DeleteFileW(temporary.c_str());
        return std::unexpected(error);
    }
    return {};
}

std::expected<void, std::error_code> FileSystem::create_new(std::filesystem::path const& path)
{
    // CREATE_NEW fails on anything at the name, a link included: it does not follow one.
    Handle const file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return failed_last();
    return {};
}

}  // namespace tovi::os::win32
