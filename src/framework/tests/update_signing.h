#pragma once
// A signing key made for one test, and key and signature files written the way the maker's
// release signs a package, so that tests sign (and mis-sign) packages themselves.

#include "framework/plugins/update_signature.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovi::framework::test {

inline constexpr std::string_view default_trusted_comment = "timestamp:1765900000\tfile:tovi-app";

struct TestSigningKey {
    plugins::KeyId key_id{};
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};

    static TestSigningKey generate();
    // Base64 of the two-line key file: the updater's "pubkey" setting.
    std::string pubkey() const;
    // The signature file for `content`; algorithm "Ed" signs it, "ED" its BLAKE2b-512 hash, and
    // anything else is written as given (with an "ED" signature).
    std::string signature_file(std::string_view content, std::string_view algorithm = "ED",
                               std::string_view trusted_comment = default_trusted_comment) const;
    // Base64 of the signature file: a manifest's "signature".
    std::string signature(std::string_view content, std::string_view algorithm = "ED") const;
};

std::string base64(std::string_view bytes);

}  // namespace tovi::framework::test
