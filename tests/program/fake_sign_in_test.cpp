// The fake site's authorize page must refuse what the real one refuses, or the end-to-end test
// would pass a client that sends a wrong description.

#include "fake_sign_in.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace tovi::program_test {
namespace {

constexpr std::string_view key = "Tq7vRb2NwLx9ZpHc";
auto const now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'800'000'000'000));

std::string encrypt(std::string_view text, std::string_view with_key = key)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<unsigned char> cipher(text.size() + 32);
    int written = 0, last = 0;
    EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<unsigned char const*>(with_key.data()), nullptr);
    EVP_EncryptUpdate(context.get(), cipher.data(), &written, reinterpret_cast<unsigned char const*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &last);
    std::vector<unsigned char> base64(4 * ((written + last) / 3 + 1) + 1);
    auto const length = EVP_EncodeBlock(base64.data(), cipher.data(), written + last);
    return {reinterpret_cast<char const*>(base64.data()), static_cast<std::size_t>(length)};
}

TEST(FakeSignIn, ReadsTheDescriptionWithTheKeyOnly)
{
    auto const payload = encrypt(R"({"name":"Tovi"})");
    EXPECT_EQ(decrypt_payload(payload, key).text, R"({"name":"Tovi"})");
    EXPECT_NE(decrypt_payload(payload, "AAAAAAAAAAAAAAAA").error, "");
    EXPECT_NE(decrypt_payload("not base64!", key).error, "");
    EXPECT_NE(decrypt_payload(payload.substr(4), key).error, "");
}

TEST(FakeSignIn, RefusesADescriptionThatDiffersFromTheClients)
{
    struct Case {
        char const* name;
        std::string text;
        bool accepted;
    };
    std::vector<Case> const cases{
        {"right", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1800000000000})", true},
        {"four minutes old", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1799999760000})",
         true},
        {"members in another order",
         R"({"version":"0.1.20","name":"Palvex Tovi","platform":"Desktop","ts":1800000000000})", false},
        {"spaces", R"({"name": "Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1800000000000})", false},
        {"unknown version", R"({"name":"Palvex Tovi","version":"1.0.0","platform":"Desktop","ts":1800000000000})",
         false},
        {"empty name", R"({"name":"","version":"0.1.20","platform":"Desktop","ts":1800000000000})", false},
        {"another platform", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Web","ts":1800000000000})", false},
        {"time in seconds", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1800000000})", false},
        {"time as text", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":"1800000000000"})",
         false},
        {"a member more", R"({"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1800000000000,"x":1})",
         false},
        {"not JSON", "name=Palvex", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(payload_problem(c.text, "0.1.20", now).empty(), c.accepted) << c.name;
}

TEST(FakeSignIn, AuthorisesOnlyItsOwnTicketAndTellsItsStatus)
{
    SignInTicket ticket;
    auto const payload = encrypt(R"({"name":"Tovi","version":"0.1.20","platform":"Desktop","ts":)" +
                                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::system_clock::now().time_since_epoch())
                                                    .count()) +
                                 "}");
    EXPECT_EQ(ticket.status(SignInTicket::id, SignInTicket::secret), "waiting");
    // The id as a form decoder reads it unescaped: "+" turned into a space.
    EXPECT_NE(ticket.authorize("e2e ticket/42==", "qorn-tovi://auth", payload, key, "0.1.20"), "");
    EXPECT_NE(ticket.authorize(SignInTicket::id, "tovimark://auth", payload, key, "0.1.20"), "");
    EXPECT_EQ(ticket.status(SignInTicket::id, SignInTicket::secret), "waiting");

    EXPECT_EQ(ticket.authorize(SignInTicket::id, "qorn-tovi://auth", payload, key, "0.1.20"), "");
    EXPECT_EQ(ticket.status(SignInTicket::id, SignInTicket::secret), "success");
    EXPECT_EQ(ticket.status(SignInTicket::id, "another secret"), "expired");
}

}  // namespace
}  // namespace tovi::program_test
