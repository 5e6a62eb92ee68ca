#pragma once
// The current user as the system's access checks see it: the SID of this process's token, and
// security attributes that admit that SID alone, for the kernel objects only the user may open.

#include <windows.h>

#include <optional>
#include <string>

namespace tovi::os::win32 {

// "S-1-5-21-…"; none when the token cannot be read.
std::optional<std::wstring> current_user_sid();

// SECURITY_ATTRIBUTES whose access list grants everything to the current user and nothing to
// anyone else; empty (`get()` null) when they cannot be built.
class PrivateSecurity {
public:
    PrivateSecurity();
    ~PrivateSecurity();
    PrivateSecurity(PrivateSecurity const&) = delete;
    PrivateSecurity& operator=(PrivateSecurity const&) = delete;
    SECURITY_ATTRIBUTES* get() { return m_attributes.lpSecurityDescriptor ? &m_attributes : nullptr; }

private:
    SECURITY_ATTRIBUTES m_attributes{.nLength = sizeof(SECURITY_ATTRIBUTES)};
};

// Whether the kernel object behind `handle` is owned by the current user.
bool owned_by_current_user(HANDLE handle);

}  // namespace tovi::os::win32
