#include "os/win32/known_folders.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <string>

namespace tovi::os::win32 {
namespace {

std::optional<std::filesystem::path> known_folder(KNOWNFOLDERID const& id)
{
    wchar_t* path = nullptr;
    auto const result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && path)
        folder = std::filesystem::path(path);
    CoTaskMemFree(path);  // freed whether the call succeeded or not
    return folder;
}

// Calls that fill a buffer and answer the length they need when it is too short.
template <class Call>
std::optional<std::filesystem::path> sized_path(Call call)
{
    std::wstring path(MAX_PATH + 1, L'\0');
    auto length = call(static_cast<DWORD>(path.size()), path.data());
    if (length > path.size()) {
        path.resize(length);
        length = call(static_cast<DWORD>(path.size()), path.data());
    }
    if (length == 0 || length > path.size())
        return std::nullopt;
    path.resize(length);
    return std::filesystem::path(path);
}

}  // namespace

std::optional<std::filesystem::path> KnownFolders::folder(KnownFolder which) const
{
    switch (which) {
    case KnownFolder::LocalAppData: return known_folder(FOLDERID_LocalAppData);
    case KnownFolder::Profile: return known_folder(FOLDERID_Profile);
    case KnownFolder::Temp: {
        // Always known: GetTempPathW falls back to the Windows folder. It ends in a separator,
        // which the other folders do not.
        auto temp = sized_path([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); });
        if (temp && !temp->has_filename() && temp->has_relative_path())
            temp = temp->parent_path();
        return temp;
    }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> KnownFolders::working_directory() const
{
    return sized_path([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

}  // namespace tovi::os::win32
