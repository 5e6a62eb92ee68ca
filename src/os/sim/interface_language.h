#pragma once
// The simulated user's interface language: "en-US" until the test sets another.

#include "os/interface_language.h"

#include <mutex>
#include <string>

namespace tovi::sim {

class InterfaceLanguage final : public os::InterfaceLanguage {
public:
    std::string language_tag() override;
    void set(std::string tag);

private:
    std::mutex m_mutex;
    std::string m_tag = "en-US";
};

}  // namespace tovi::sim
