#include "framework/tests/update_signing.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace tovi::framework::test {

namespace {

std::string_view as_text(auto const& bytes) { return {reinterpret_cast<char const*>(bytes.data()), bytes.size()}; }

std::string sign(std::array<std::uint8_t, 64> const& secret_key, std::string_view message)
{
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<unsigned char const*>(message.data()),
                         message.size(), secret_key.data());
    return std::string(as_text(signature));
}

}  // namespace

std::string base64(std::string_view bytes)
{
    std::vector<char> text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return text.data();
}

TestSigningKey TestSigningKey::generate()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    TestSigningKey key;
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    randombytes_buf(key.key_id.data(), key.key_id.size());
    return key;
}

std::string TestSigningKey::pubkey() const
{
    auto const line = base64(std::string("Ed") + std::string(as_text(key_id)) + std::string(as_text(public_key)));
    return base64("untrusted comment: test public key " + plugins::key_id_text(key_id) + "\n" + line + "\n");
}

std::string TestSigningKey::signature_file(std::string_view content, std::string_view algorithm,
                                           std::string_view trusted_comment) const
{
    std::string signed_message(content);
    if (algorithm != "Ed") {
        plugins::ContentHasher hasher;
        hasher.update(content);
        signed_message = std::string(as_text(hasher.finish()));
    }
    auto const signature = sign(secret_key, signed_message);
    auto const global = sign(secret_key, signature + std::string(trusted_comment));
    return "untrusted comment: signature from a test key\n" +
           base64(std::string(algorithm) + std::string(as_text(key_id)) + signature) + "\n" +
           "trusted comment: " + std::string(trusted_comment) + "\n" + base64(global) + "\n";
}

std::string TestSigningKey::signature(std::string_view content, std::string_view algorithm) const
{
    return base64(signature_file(content, algorithm));
}

}  // namespace tovi::framework::test
