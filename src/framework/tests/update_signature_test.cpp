#include "framework/plugins/update_signature.h"
#include "framework/tests/update_signing.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <span>

namespace tovi::framework::plugins {
namespace {

using test::TestSigningKey;

std::span<std::byte const> bytes_of(std::string const& text) { return std::as_bytes(std::span(text)); }

// The check of a downloaded package against its manifest's signature, with the key a test made.
TEST(UpdateSignature, AcceptsOnlyTheMakersSignatureOverTheseBytes)
{
    auto const key = TestSigningKey::generate();
    auto const other_key = TestSigningKey::generate();
    std::string const package = "\x7f"
                                "ELF new program bytes\n" +
                                std::string(100000, 'x');
    auto flipped = package;
    flipped[5000] ^= 0x01;
    auto const edited_comment = [&] {
        auto file = key.signature_file(package);
        auto const at = file.find("timestamp:");
        file.replace(at, 10, "timestamp:9");
        return test::base64(file);
    };

    struct Case {
        std::string_view name;
        std::function<std::string()> signature;  // Base64 of the signature file
        std::string on_disk;
        std::string error;  // empty: accepted
    };
    Case const cases[] = {
        {"Ed over the file", [&] { return key.signature(package, "Ed"); }, package, ""},
        {"ED over its hash", [&] { return key.signature(package, "ED"); }, package, ""},
        {"signed with another key", [&] { return other_key.signature(package); }, package,
         fmt::format("the update is signed with another key ({}, expected {})", key_id_text(other_key.key_id),
                     key_id_text(key.key_id))},
        {"one flipped byte, Ed", [&] { return key.signature(package, "Ed"); }, flipped,
         "the update's signature does not match the downloaded file"},
        {"one flipped byte, ED", [&] { return key.signature(package, "ED"); }, flipped,
         "the update's signature does not match the downloaded file"},
        {"edited trusted comment", edited_comment, package,
         "the update's trusted comment does not match its signature"},
        {"unknown algorithm", [&] { return key.signature(package, "Eb"); }, package,
         "the update's signature uses an unsupported algorithm"},
        {"bad Base64", [&] { return "not base64!" + key.signature(package); }, package,
         "the update's signature is not valid Base64"},
        {"signature file without its trusted comment",
         [&] {
             auto file = key.signature_file(package);
             return test::base64(file.substr(0, file.find("trusted comment:")));
         },
         package, "the update's signature file is malformed"},
    };
    auto const public_key = UpdatePublicKey::parse(key.pubkey());
    ASSERT_TRUE(public_key) << public_key.error().text();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = [&]() -> std::expected<ContentDigest, Error> {
            auto const signature = UpdateSignature::parse(c.signature());
            if (!signature)
                return std::unexpected(signature.error());
            return verify_update(*public_key, *signature, bytes_of(c.on_disk));
        }();
        EXPECT_EQ(outcome ? "" : outcome.error().text(), c.error);
        if (outcome) {
            ContentHasher hasher;
            hasher.update(package);
            EXPECT_EQ(*outcome, hasher.finish()) << "the digest install compares against";
        }
    }
}

TEST(UpdateSignature, PublicKeyIsTheTwoLineKeyFile)
{
    auto const key = TestSigningKey::generate();
    auto const parsed = UpdatePublicKey::parse(key.pubkey());
    ASSERT_TRUE(parsed) << parsed.error().text();
    EXPECT_EQ(parsed->key_id, key.key_id);
    EXPECT_EQ(parsed->key, key.public_key);

    auto const key_line = test::base64(std::string("Ed") + std::string(8, 'i') + std::string(32, 'k'));
    for (auto const& [bad, why] : std::initializer_list<std::pair<std::string, std::string_view>>{
             {"%%%", "not Base64"},
             {test::base64(key_line + "\n"), "not a two-line key file"},
             {test::base64("untrusted comment: x\n" + test::base64("Ed short") + "\n"),
              "its key line is not an Ed25519 key"},
         }) {
        SCOPED_TRACE(why);
        auto const refused = UpdatePublicKey::parse(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), fmt::format("the updater's public key is invalid: {}", why));
    }
}

}  // namespace
}  // namespace tovi::framework::plugins
