#include "os/win32/com.h"

#include "os/win32/system_error.h"

#include <fmt/format.h>

#include <mutex>

namespace tovi::os::win32 {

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
    // The system's text where it has one (the audio client's own codes have none) and the code in hex,
    // the form HRESULTs are looked up by.
    return tovi::Error(fmt::format("{} (0x{:08X})", system_error(static_cast<unsigned long>(result)).message(),
                                   static_cast<std::uint32_t>(result)));
}

}  // namespace tovi::os::win32
