#include "os/linux/interface_language.h"

#include <algorithm>

namespace tovi::os::lnx {

InterfaceLanguage::InterfaceLanguage(Environment environment) : m_environment(std::move(environment)) {}

std::string InterfaceLanguage::language_tag()
{
    std::string locale;
    for (char const* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = m_environment(variable); value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en-US";
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

}  // namespace tovi::os::lnx
