// What the Win32 replace keeps of the file it replaces (its attributes and its access list), and the
// access list a private file gets instead.

#include "os/win32/file_system.h"
#include "os/win32/tests/wine.h"
#include "os/win32/wide_text.h"

#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <fstream>
#include <vector>

namespace tovi::os::win32 {
namespace {

std::wstring access_list(std::filesystem::path const& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return L"unreadable";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    std::wstring list = text ? text : L"none";
    LocalFree(text);
    LocalFree(descriptor);
    return list;
}

TEST(Win32FileSystem, AReplacedFileKeepsItsAttributesAndAccessList)
{
    auto const folder =
        std::filesystem::temp_directory_path() / ("tovi-win32-replace-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    auto const path = folder / "kept.txt";
    std::ofstream(path) << "old";
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Everyone may read it, the current user may do anything: an access list no new file would get.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FR;;;WD)(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    list, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(descriptor);
    auto const list_before = access_list(path);
    ASSERT_NE(list_before.find(L"WD"), std::wstring::npos) << "the access list was not set";

    auto const replaced = FileSystem().replace_file(path, "new");
    ASSERT_TRUE(replaced) << replaced.error().message();

    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(access_list(path), list_before);
    in.close();
    auto const attributes = GetFileAttributesW(path.c_str());
    std::filesystem::remove_all(folder);
    if (auto const wine = test::wine_version())
        GTEST_SKIP() << "Wine " << *wine << " lacks ReplaceFileW's keeping of the replaced file's attributes";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

// The old file was readable by everyone; the private one that takes its place admits its user alone.
TEST(Win32FileSystem, APrivateFileAdmitsTheCurrentUserAlone)
{
    auto const folder =
        std::filesystem::temp_directory_path() / ("tovi-win32-private-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    auto const path = folder / "settings.json";
    std::ofstream(path) << "old";

    auto const replaced = FileSystem().replace_private_file(path, "secret");
    ASSERT_TRUE(replaced) << replaced.error().message();

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(list, nullptr) << "no access list admits everyone";
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<std::byte> user(256);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    CloseHandle(token);
    auto const* user_sid = reinterpret_cast<TOKEN_USER const*>(user.data())->User.Sid;
    auto const listed = to_utf8(access_list(path));
    std::vector<std::byte> system(SECURITY_MAX_SID_SIZE);
    DWORD system_size = static_cast<DWORD>(system.size());
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &system_size));
    bool system_admitted = false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(list, i, &entry));
        auto const* allowed = static_cast<ACCESS_ALLOWED_ACE const*>(entry);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        auto* sid = const_cast<DWORD*>(&allowed->SidStart);
        if (EqualSid(sid, const_cast<PSID>(user_sid)))
            continue;
        if (EqualSid(sid, system.data()) && test::wine_version()) {
            system_admitted = true;
            continue;
        }
        ADD_FAILURE() << "entry " << i << " admits someone else: " << listed;
    }
    LocalFree(descriptor);
    std::filesystem::remove_all(folder);
    // Wine keeps no access list of a file's own: it shows one made from the Unix permissions, which
    // admits SYSTEM too. That nobody else is admitted was checked above.
    if (system_admitted)
        GTEST_SKIP() << "Wine " << *test::wine_version()
                     << " lacks a file's own access list (it shows one made from the Unix permissions): " << listed;
}

}  // namespace
}  // namespace tovi::os::win32
