#pragma once
// A kernel handle closed when its owner goes. Null and INVALID_HANDLE_VALUE both mean none,
// because the system's calls answer failure with either.

#include <windows.h>

#include <utility>

namespace tovi::os::win32 {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        Handle(std::move(other)).swap(*this);
        return *this;
    }
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void swap(Handle& other) noexcept { std::swap(m_handle, other.m_handle); }

private:
    HANDLE m_handle = nullptr;
};

}  // namespace tovi::os::win32
