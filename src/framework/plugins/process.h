#pragma once
// "plugin:process|exit" {code} and "plugin:process|restart": end the app or start it again. A
// restart whose program file cannot start is refused with its reason, and the app runs on.

#include "framework/app.h"

namespace tovi::framework::plugins {

class ProcessPlugin final : public Plugin {
public:
    std::string_view name() const override { return "process"; }
    void invoke(std::string_view command, Invoke call) override;
};

}  // namespace tovi::framework::plugins
