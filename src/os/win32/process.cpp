#include "os/win32/process.h"

#include "os/win32/system_error.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <fmt/format.h>

namespace tovi::os::win32 {
namespace {

void append_quoted(std::wstring const& argument, std::wstring& line)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each is doubled, and the
        // quote gets one of its own.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Before the closing quote, too.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::wstring command_line(std::vector<std::wstring> const& arguments)
{
    std::wstring line;
    for (auto const& argument : arguments) {
        if (!line.empty())
            line += L' ';
        append_quoted(argument, line);
    }
    return line;
}

std::optional<std::filesystem::path> Process::executable_path() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        auto const length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::nullopt;
        // A path cut to the buffer's size fills it exactly.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

std::expected<void, tovi::Error> Process::replace_with(std::filesystem::path const& program,
                                                       std::vector<std::string> const& arguments)
{
    std::vector<std::wstring> wide_arguments;
    for (auto const& argument : arguments)
        wide_arguments.push_back(to_wide(argument));
    if (wide_arguments.empty())
        wide_arguments.push_back(program.wstring());
    auto line = command_line(wide_arguments);
    STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return std::unexpected(error_text(to_utf8(program.wstring()), last_error()));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    ExitProcess(0);
}

std::expected<void, tovi::Error> Process::check_startable(std::filesystem::path const& program) const
{
    auto const attributes = GetFileAttributesW(program.wstring().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::unexpected(error_text(to_utf8(program.wstring()), last_error()));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::unexpected(error_text(to_utf8(program.wstring()), system_error(ERROR_ACCESS_DENIED)));
    return {};
}

std::string Process::system_version() const
{
    // ntdll is in every process; RtlGetVersion is not in mingw-w64's import libraries for user mode.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto const ntdll = GetModuleHandleW(L"ntdll.dll");
    auto const get_version =
        ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW)};
    if (!get_version || get_version(&version) != 0)
        return {};
    return fmt::format("{}.{}.{}", version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
}

std::optional<std::string> Process::host_name() const
{
    DWORD size = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (GetLastError() != ERROR_MORE_DATA || size == 0)
        return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size) || size == 0)
        return std::nullopt;
    name.resize(size);
    return to_utf8(name);
}

}  // namespace tovi::os::win32
