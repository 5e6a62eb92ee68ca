#pragma once
// The interface language on Linux: the locale of messages (LC_ALL, then LC_MESSAGES, then LANG) as a
// language tag; "de_DE.UTF-8" gives "de-DE". The C and POSIX locales, and none, give "en-US".

#include "os/interface_language.h"
#include "os/linux/environment.h"

namespace tovi::os::lnx {

class InterfaceLanguage final : public os::InterfaceLanguage {
public:
    explicit InterfaceLanguage(Environment environment = process_environment);
    std::string language_tag() override;

private:
    Environment m_environment;
};

}  // namespace tovi::os::lnx
