#pragma once
// The check that an update package comes from the maker, made before a byte of it is installed.
// The key and the signature are small text files of this form, each carried Base64-encoded:
//   key file        "untrusted comment: ..."  /  Base64("Ed" + key id (8 bytes) + Ed25519 public key (32))
//   signature file  "untrusted comment: ..."  /  Base64(algorithm (2) + key id (8) + signature (64))
//                   "trusted comment: <text>" /  Base64(global signature (64))
// Algorithm "Ed" signs the file itself, "ED" its BLAKE2b-512 hash. The global signature signs the
// signature followed by the trusted comment's text, so that comment cannot be edited. Untrusted
// comments are not read. Any thread.

#include "base/error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tovi::framework::plugins {

using KeyId = std::array<std::uint8_t, 8>;
using ContentDigest = std::array<std::uint8_t, 64>;  // BLAKE2b-512

struct UpdatePublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};

    static std::expected<UpdatePublicKey, Error> parse(std::string_view base64_key_file);
};

struct UpdateSignature {
    bool prehashed = false;  // "ED": the signature covers the file's BLAKE2b-512 hash
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};

    static std::expected<UpdateSignature, Error> parse(std::string_view base64_signature_file);
};

// BLAKE2b-512 fed piece by piece.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(ContentHasher const&) = delete;
    ContentHasher& operator=(ContentHasher const&) = delete;
    void update(std::span<char const> bytes);
    ContentDigest finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Refuses a signature made with another key than `key`. Known from the manifest alone, so it is
// asked before a byte of the package is fetched.
std::expected<void, Error> check_signing_key(UpdatePublicKey const& key, UpdateSignature const& signature);

// Checks that `signature` was made with `key` over `package`; answers its digest, by which a later
// step knows a file still holds the same bytes. Reads `package` where it lies (a mapped file): an
// "Ed" signature covers the bytes themselves, and libsodium's check takes them in one piece.
std::expected<ContentDigest, Error> verify_update(UpdatePublicKey const& key, UpdateSignature const& signature,
                                                  std::span<std::byte const> package);

// The key id as the key file's comment writes it: 16 upper-case hex digits, most significant first.
std::string key_id_text(KeyId const& id);

}  // namespace tovi::framework::plugins
