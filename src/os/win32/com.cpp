#include "os/win32/com.h"

#include "os/win32/text.h"

#include <mutex>

namespace os::win32 {

void keep_multithreaded_apartment()
{
    static std::once_flag kept;
    std::call_once(kept, [] {
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        CoIncrementMTAUsage(&cookie);  // never decremented: the apartment lives as long as the process
    });
}

tovi::Error com_error(HRESULT result)
{
    auto const code = static_cast<std::uint32_t>(result);
    auto const text = system_text(code);
    return tovi::Error(text ? *text + " (" + hex_code(code) + ")" : system_message(code));
}

}  // namespace os::win32
