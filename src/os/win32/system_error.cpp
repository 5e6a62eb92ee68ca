#include "os/win32/system_error.h"

#include "os/win32/wide_text.h"

#include <fmt/format.h>
#include <windows.h>

namespace tovi::os::win32 {
namespace {

class Category final : public std::error_category {
public:
    char const* name() const noexcept override { return "win32"; }

    std::string message(int code) const override
    {
        wchar_t* buffer = nullptr;
        auto const length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::wstring text(buffer, length);
        LocalFree(buffer);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
            text.pop_back();
        return text.empty() ? fmt::format("error {}", code) : to_utf8(text);
    }

    std::error_condition default_error_condition(int code) const noexcept override
    {
        using enum std::errc;
        switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return no_such_file_or_directory;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return permission_denied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return file_exists;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return not_enough_memory;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return no_space_on_device;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME: return invalid_argument;
        case ERROR_DIR_NOT_EMPTY: return directory_not_empty;
        case ERROR_FILENAME_EXCED_RANGE: return filename_too_long;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return broken_pipe;
        case ERROR_SEM_TIMEOUT: return timed_out;
        default: return {code, *this};
        }
    }
};

}  // namespace

std::error_category const& system_error_category()
{
    static Category const category;
    return category;
}

std::error_code system_error(unsigned long code) { return {static_cast<int>(code), system_error_category()}; }

std::error_code last_error() { return system_error(GetLastError()); }

tovi::Error error_text(std::string_view what, std::error_code error)
{
    auto const text = fmt::format("{} (os error {})", error.message(), error.value());
    return tovi::Error(what.empty() ? text : fmt::format("{}: {}", what, text));
}

}  // namespace tovi::os::win32
