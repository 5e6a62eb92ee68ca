#pragma once
// The release manifest the updater reads from its endpoint, and the versions in it. The manifest
// is a JSON object:
//   {"version": "0.2.0",                 a semantic version (pre-release and build parts allowed)
//    "date": "2026-12-01T10:00:00Z",     optional text
//    "body": "release notes",            optional text
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64 of the signature file>"}}}
// Other platforms' entries and other keys are carried along unread. Any thread.

#include "base/error.h"
#include "framework/json.h"

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework::plugins {

// The one platform this program installs.
inline constexpr std::string_view update_platform = "linux-x86_64";

// A semantic version ordered by precedence: build metadata is ignored, a pre-release comes before
// its release, and pre-release identifiers compare numerically or as ASCII text.
struct ReleaseVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;

    static std::optional<ReleaseVersion> parse(std::string_view text);
    friend std::strong_ordering operator<=>(ReleaseVersion const& a, ReleaseVersion const& b);
    friend bool operator==(ReleaseVersion const& a, ReleaseVersion const& b) { return (a <=> b) == 0; }
};

struct UpdatePackage {
    std::string url;
    std::string signature;  // Base64 of the signature file
};

struct UpdateManifest {
    std::string version;
    ReleaseVersion release;
    std::optional<std::string> date;
    std::optional<std::string> body;
    std::optional<UpdatePackage> package;  // none: the release has no package for this platform
    Json raw;
};

std::expected<UpdateManifest, Error> parse_update_manifest(std::string_view text);

}  // namespace tovi::framework::plugins
