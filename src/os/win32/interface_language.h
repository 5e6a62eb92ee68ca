#pragma once
// The user's interface language on Windows: the first of the user's preferred UI languages, else
// the default UI language's name. Any thread.

#include "os/interface_language.h"

namespace tovi::os::win32 {

class InterfaceLanguage final : public os::InterfaceLanguage {
public:
    std::string language_tag() override;
};

}  // namespace tovi::os::win32
