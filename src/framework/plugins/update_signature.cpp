#include "framework/plugins/update_signature.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace tovi::framework::plugins {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready()
{
    static bool const ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::string> decode_base64(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    char const* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::string_view trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The lines of a key or signature file, without line ends and without empty lines at its end.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto const end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

template <std::size_t N>
void copy_out(std::string_view from, std::array<std::uint8_t, N>& to)
{
    std::copy_n(reinterpret_cast<std::uint8_t const*>(from.data()), N, to.begin());
}

}  // namespace

std::expected<UpdatePublicKey, Error> UpdatePublicKey::parse(std::string_view base64_key_file)
{
    auto const invalid = [](std::string_view why) {
        return std::unexpected(Error(fmt::format("the updater's public key is invalid: {}", why)));
    };
    if (!sodium_ready())
        return invalid("the signature library cannot start");
    auto const file = decode_base64(trimmed(base64_key_file));
    if (!file)
        return invalid("not Base64");
    auto const lines = lines_of(*file);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
        return invalid("not a two-line key file");
    auto const packed = decode_base64(lines[1]);
    if (!packed || packed->size() != 2 + 8 + 32 || !packed->starts_with("Ed"))
        return invalid("its key line is not an Ed25519 key");
    UpdatePublicKey key;
    copy_out(std::string_view(*packed).substr(2, 8), key.key_id);
    copy_out(std::string_view(*packed).substr(10), key.key);
    return key;
}

std::expected<UpdateSignature, Error> UpdateSignature::parse(std::string_view base64_signature_file)
{
    if (!sodium_ready())
        return std::unexpected(Error("the signature library cannot start"));
    auto const file = decode_base64(trimmed(base64_signature_file));
    if (!file)
        return std::unexpected(Error("the update's signature is not valid Base64"));
    auto const malformed = std::unexpected(Error("the update's signature file is malformed"));
    auto const lines = lines_of(*file);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return malformed;
    auto const packed = decode_base64(lines[1]);
    auto const global = decode_base64(lines[3]);
    if (!packed || packed->size() != 2 + 8 + 64 || !global || global->size() != 64)
        return malformed;
    auto const algorithm = std::string_view(*packed).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED")
        return std::unexpected(Error("the update's signature uses an unsupported algorithm"));
    UpdateSignature signature;
    signature.prehashed = algorithm == "ED";
    copy_out(std::string_view(*packed).substr(2, 8), signature.key_id);
    copy_out(std::string_view(*packed).substr(10), signature.signature);
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    copy_out(*global, signature.global_signature);
    return signature;
}

struct ContentHasher::State {
    crypto_generichash_state state;
};

ContentHasher::ContentHasher() : m_state(std::make_unique<State>())
{
    (void)sodium_ready();
    crypto_generichash_init(&m_state->state, nullptr, 0, crypto_generichash_BYTES_MAX);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::update(std::span<char const> bytes)
{
    crypto_generichash_update(&m_state->state, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

ContentDigest ContentHasher::finish()
{
    ContentDigest digest{};
    crypto_generichash_final(&m_state->state, digest.data(), digest.size());
    return digest;
}

std::expected<void, Error> check_signing_key(UpdatePublicKey const& key, UpdateSignature const& signature)
{
    if (signature.key_id != key.key_id)
        return std::unexpected(Error(fmt::format("the update is signed with another key ({}, expected {})",
                                                 key_id_text(signature.key_id), key_id_text(key.key_id))));
    return {};
}

std::expected<ContentDigest, Error> verify_update(UpdatePublicKey const& key, UpdateSignature const& signature,
                                                  std::span<std::byte const> package)
{
    if (auto const same_key = check_signing_key(key, signature); !same_key)
        return std::unexpected(same_key.error());
    ContentHasher hasher;
    hasher.update({reinterpret_cast<char const*>(package.data()), package.size()});
    auto const digest = hasher.finish();

    auto const* message = signature.prehashed ? digest.data() : reinterpret_cast<unsigned char const*>(package.data());
    auto const length = signature.prehashed ? digest.size() : package.size();
    if (crypto_sign_verify_detached(signature.signature.data(), message, length, key.key.data()) != 0)
        return std::unexpected(Error("the update's signature does not match the downloaded file"));

    std::string signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<unsigned char const*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0)
        return std::unexpected(Error("the update's trusted comment does not match its signature"));
    return digest;
}

std::string key_id_text(KeyId const& id)
{
    std::string text;
    for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
        text += fmt::format("{:02X}", *byte);
    return text;
}

}  // namespace tovi::framework::plugins
