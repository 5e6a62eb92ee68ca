#include "os/win32/user_security.h"

#include "os/win32/handle.h"

// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace tovi::os::win32 {
namespace {

// The token's user, in a buffer that holds the SID it points into.
std::vector<unsigned char> token_user()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size))
        return {};
    return user;
}

}  // namespace

std::optional<std::wstring> current_user_sid()
{
    auto const user = token_user();
    if (user.empty())
        return std::nullopt;
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER const*>(user.data())->User.Sid, &text))
        return std::nullopt;
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

PrivateSecurity::PrivateSecurity()
{
    auto const sid = current_user_sid();
    if (!sid)
        return;
    // The user as the owner, also where an elevated token would make the administrators the owner;
    // a protected access list (no inherited entries) with one entry: all access for the user.
    auto const descriptor = L"O:" + *sid + L"D:P(A;;GA;;;" + *sid + L")";
    ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                         &m_attributes.lpSecurityDescriptor, nullptr);
}

PrivateSecurity::~PrivateSecurity() { LocalFree(m_attributes.lpSecurityDescriptor); }

bool owned_by_current_user(HANDLE handle)
{
    auto const user = token_user();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (user.empty() || GetSecurityInfo(handle, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                        nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool const same = owner && EqualSid(owner, reinterpret_cast<TOKEN_USER const*>(user.data())->User.Sid);
    LocalFree(descriptor);
    return same;
}

}  // namespace tovi::os::win32
