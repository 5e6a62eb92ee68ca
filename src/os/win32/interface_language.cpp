#include "os/win32/interface_language.h"

#include "os/win32/wide_text.h"

#include <windows.h>

#include <vector>

namespace tovi::os::win32 {
namespace {

// The user's preferred UI languages: names, each ended by a null, the list by another.
std::wstring first_preferred_language()
{
    ULONG count = 0, size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::vector<wchar_t> names(size);
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size) || count == 0)
        return {};
    return names.data();
}

std::wstring default_language()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    auto const language = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    return LCIDToLocaleName(language, name, LOCALE_NAME_MAX_LENGTH, 0) > 0 ? name : L"";
}

}  // namespace

std::string InterfaceLanguage::language_tag()
{
    auto tag = first_preferred_language();
    if (tag.empty())
        tag = default_language();
    return tag.empty() ? "en-US" : to_utf8(tag);
}

}  // namespace tovi::os::win32
