#pragma once
// What the framework reports about the application: its name and version (the app plugin), its
// description (desktop entries) and the internal package name.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::framework {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    friend auto operator<=>(SemanticVersion const&, SemanticVersion const&) = default;
    // "1.2.3": three decimal numbers without leading zeros; nothing else.
    static std::optional<SemanticVersion> parse(std::string_view text);
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string description;
    std::string package_name;
};

}  // namespace tovi::framework
