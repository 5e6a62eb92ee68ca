#pragma once
// The user's interface language, as a language tag ("en-US", "zh-CN"). Any thread.

#include <string>

namespace tovi::os {

class InterfaceLanguage {
public:
    virtual ~InterfaceLanguage() = default;
    virtual std::string language_tag() = 0;
};

}  // namespace tovi::os
