#include "os/win32/com.h"

#include "os/win32/text.h"

namespace os::win32 {

tovi::Error com_error(HRESULT result)
{
    auto const code = static_cast<std::uint32_t>(result);
    auto const text = system_text(code);
    return tovi::Error(text ? *text + " (" + hex_code(code) + ")" : system_message(code));
}

}  // namespace os::win32
