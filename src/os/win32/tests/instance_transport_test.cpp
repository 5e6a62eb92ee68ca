// What keeps other users out of the Win32 single-instance transport, and a pipe name taken first.

#include "os/win32/handle.h"
#include "os/win32/instance_transport.h"
#include "os/win32/tests/wine.h"
#include "os/win32/user_security.h"

#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace tovi::os::win32 {
namespace {

std::unique_ptr<InstanceClaim> claim(InstanceTransport& transport, std::filesystem::path const& place)
{
    auto attempt = transport.claim(place);
    auto* claimed = std::get_if<std::unique_ptr<InstanceClaim>>(&attempt);
    return claimed ? std::move(*claimed) : nullptr;
}

TEST(Win32InstanceTransport, ThePipeIsTheUsersAlone)
{
    InstanceTransport transport;
    auto const sid = current_user_sid();
    ASSERT_TRUE(sid);
    auto const place = transport.default_place("com.tovi.test-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->wstring().starts_with(LR"(\\.\pipe\com.tovi.test-)")) << place->string();
    EXPECT_TRUE(place->wstring().ends_with(L"-" + *sid)) << "one place per user";
    EXPECT_FALSE(transport.default_place(R"(a\b)")) << "a name that would leave the pipe namespace";

    auto first = claim(transport, *place);
    ASSERT_TRUE(first);
    Handle pipe(CreateFileW(place->c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(pipe);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(pipe.get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring const security = text;
    LocalFree(text);
    LocalFree(descriptor);
    // The user owns it, and the access list has one entry: the user's.
    EXPECT_TRUE(security.starts_with(L"O:" + *sid + L"D:P(A;;")) << std::string(security.begin(), security.end());
    EXPECT_TRUE(security.ends_with(L";;;" + *sid + L")")) << std::string(security.begin(), security.end());
    EXPECT_EQ(security.find(L")("), std::wstring::npos) << "more than one entry";
}

TEST(Win32InstanceTransport, APipeNameTakenFirstLeavesTheClaimUnreachable)
{
    if (auto const wine = test::wine_version())
        GTEST_SKIP()
            << "Wine " << *wine
            << " lacks FILE_FLAG_FIRST_PIPE_INSTANCE: a pipe's first instance is made again over one that exists";
    InstanceTransport transport;
    auto const place = *transport.default_place("com.tovi.squatted-" + std::to_string(GetCurrentProcessId()));
    Handle squatter(CreateNamedPipeW(place.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, PIPE_UNLIMITED_INSTANCES,
                                     4096, 4096, 0, nullptr));
    ASSERT_TRUE(squatter);
    auto first = claim(transport, place);
    ASSERT_TRUE(first) << "the claim is this process's all the same";
    EXPECT_FALSE(first->listening()) << "listening on a pipe someone else made first";
    EXPECT_FALSE(first->next_launch(16, std::chrono::milliseconds(100)));
}

TEST(Win32InstanceTransport, PlacesThatAreNoPipeAreRefused)
{
    InstanceTransport transport;
    for (char const* bad : {R"(C:\tovi.instance)", R"(\\.\pipe\)", R"(\\.\pipe\a\b)"}) {
        SCOPED_TRACE(bad);
        auto const attempt = transport.claim(bad);
        ASSERT_TRUE(std::holds_alternative<tovi::Error>(attempt));
        EXPECT_EQ(std::get<tovi::Error>(attempt).text(), "not a pipe name");
    }
}

}  // namespace
}  // namespace tovi::os::win32
