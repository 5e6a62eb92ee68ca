#pragma once
// Writing a file as one step: for files the user owns (an exported text), and for the program's
// own files that hold credentials (the settings with the sign-in); and reading a large file in place
// (an update package). Any thread may call it; calls on different files are independent.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace tovi::os {

// A file's bytes, readable in place for as long as this object lives; any thread may read them.
class MappedFile {
public:
    virtual ~MappedFile() = default;
    virtual std::span<std::byte const> bytes() const = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Gives the file at `path` exactly `content` (bytes as given), replacing it whole: the content
    // goes to a new file beside it, reaches the disk, and then takes the old file's place in one
    // step, so a reader or a crash sees the old file or the new one, never a part of either. A
    // failure leaves the old file as it was and no new file behind.
    // - A symbolic link is written through: the file it names is replaced, the link stays.
    // - A new file gets the default permissions; a replaced one keeps its own. On Linux those are
    //   its mode bits (the owner becomes the writer). On Windows they are its attributes (hidden,
    //   archive, ...) and its access list (the DACL), kept as ReplaceFileW keeps them.
    // - A file nobody may write (no write bit in its mode; the read-only attribute on Windows) is
    //   refused with permission denied, as opening it for writing would be, though the system would
    //   let the new file take its place.
    // - No folder is created. A folder at `path` is not replaced: EISDIR on Linux, access denied on
    //   Windows (what CreateFileW answers for a folder).
    // Errors are the system's own: errno values in the generic category on Linux, GetLastError values
    // in the system category on Windows; a write the system accepted without taking a byte is
    // `write_zero_error()`.
    virtual std::expected<void, std::error_code> replace_file(std::filesystem::path const& path,
                                                              std::string_view content) = 0;
    // Maps the file at `path` for reading. Its bytes come from the disk as they are read and the
    // system may drop them again under memory pressure: a file of any size costs the program no
    // copy of its own. On Linux a private read-only mmap; on Windows a read-only file mapping
    // (CreateFileMappingW + MapViewOfFile). An empty file maps to no bytes. The file must not be
    // cut shorter while mapped (Linux then faults the reader): map only files of the program's own.
    // Windows keeps a mapped file from being removed or renamed: release the mapping first.
    // Errors as for replace_file.
    virtual std::expected<std::unique_ptr<MappedFile>, std::error_code> map_file(std::filesystem::path const& path) = 0;

    // As replace_file, for a file in a folder of the program's own that only this user may read
    // and write, from the moment it exists:
    // - The new file is created exclusively under a name nobody used, in the folder of `path`: no
    //   existing file is opened, no link at that name followed. It has the owner's read and write
    //   alone (0600 on Linux; on Windows an access list granting only the current user, given at
    //   creation through CreateFileW(CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT) with its security
    //   descriptor), then is written, flushed to disk and moved over `path` in one step (rename;
    //   MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
    // - A symbolic link at `path` is itself replaced; the file it names is not touched.
    // - Nothing of the replaced file is kept, its permissions included.
    // - A folder at `path` and a missing folder fail as in replace_file.
    virtual std::expected<void, std::error_code> replace_private_file(std::filesystem::path const& path,
                                                                      std::string_view content) = 0;

    // Creates an empty file at `path` with the default permissions, only if nothing is there: a
    // file, a folder or a link (even a dangling one) at `path` fails with file_exists, so a name
    // another process made is never written through. One step on the real systems (O_EXCL,
    // CREATE_NEW). Errors as replace_file's.
    virtual std::expected<void, std::error_code> create_new(std::filesystem::path const& path) = 0;
};

// The one failure of a write that is not the system's: it accepted no byte and reported no error.
inline std::error_category const& file_write_category()
{
    struct Category final : std::error_category {
        char const* name() const noexcept override { return "file write"; }
        std::string message(int) const override { return "failed to write whole buffer"; }
    };
    static Category const category;
    return category;
}

inline std::error_code write_zero_error() { return {1, file_write_category()}; }

}  // namespace tovi::os
