#include "fake_sign_in.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace tovi::program_test {
namespace {

// The link back into the program that this build's sign-in asks for.
constexpr std::string_view expected_redirect = "qorn-tovi://auth";
constexpr auto allowed_clock_skew = std::chrono::minutes(5);

std::string base64_decode(std::string_view text, bool& ok)
{
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    std::vector<unsigned char> out(text.size() + 3);
    int written = 0, last = 0;
    EVP_DecodeInit(context.get());
    ok = EVP_DecodeUpdate(context.get(), out.data(), &written, reinterpret_cast<unsigned char const*>(text.data()),
                          static_cast<int>(text.size())) >= 0 &&
         EVP_DecodeFinal(context.get(), out.data() + written, &last) == 1;
    return {reinterpret_cast<char const*>(out.data()), static_cast<std::size_t>(written + last)};
}

}  // namespace

Decrypted decrypt_payload(std::string_view base64, std::string_view key)
{
    if (key.size() != 16)
        return {.error = "the key is not 16 bytes"};
    bool decoded = false;
    auto const cipher = base64_decode(base64, decoded);
    if (!decoded || cipher.empty() || cipher.size() % 16 != 0)
        return {.error = "the payload is not Base64 of whole AES blocks"};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<unsigned char> plain(cipher.size() + 16);
    int written = 0, last = 0;
    bool const ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<unsigned char const*>(key.data()), nullptr) == 1 &&
        EVP_DecryptUpdate(context.get(), plain.data(), &written, reinterpret_cast<unsigned char const*>(cipher.data()),
                          static_cast<int>(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) == 1;
    if (!ok)
        return {.error = "the payload does not decrypt with the key (bad padding)"};
    return {.text = std::string(reinterpret_cast<char const*>(plain.data()), static_cast<std::size_t>(written + last))};
}

std::string payload_problem(std::string_view text, std::string_view expected_version,
                            std::chrono::system_clock::time_point now)
{
    auto const payload = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!payload.is_object())
        return "the payload is not a JSON object: " + std::string(text);
    std::vector<std::string> names;
    for (auto const& [name, value] : payload.items())
        names.push_back(name);
    if (names != std::vector<std::string>{"name", "version", "platform", "ts"})
        return "the payload's members are not name, version, platform, ts in order: " + std::string(text);
    if (payload.dump() != text)
        return "the payload is not written without spaces: " + std::string(text);
    if (!payload["name"].is_string() || payload["name"].get<std::string>().empty())
        return "the payload has no name";
    if (payload["version"] != expected_version)
        return "the payload's version is " + payload["version"].dump() + ", not " + std::string(expected_version);
    if (payload["platform"] != "Desktop")
        return "the payload's platform is " + payload["platform"].dump();
    if (!payload["ts"].is_number_integer())
        return "the payload's ts is not a whole number: " + payload["ts"].dump();
    auto const sent =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(payload["ts"].get<std::int64_t>()));
    if (sent < now - allowed_clock_skew || sent > now + allowed_clock_skew)
        return "the payload's ts is not recent: " + payload["ts"].dump();
    return {};
}

std::string SignInTicket::authorize(std::string_view ticket_id, std::string_view redirect, std::string_view payload,
                                    std::string_view key, std::string_view expected_version)
{
    if (ticket_id != id)
        return "unknown ticket \"" + std::string(ticket_id) + "\" (was it escaped?)";
    if (redirect != expected_redirect)
        return "the redirect is \"" + std::string(redirect) + "\", not " + std::string(expected_redirect);
    auto const decrypted = decrypt_payload(payload, key);
    if (!decrypted.error.empty())
        return decrypted.error;
    if (auto problem = payload_problem(decrypted.text, expected_version, std::chrono::system_clock::now());
        !problem.empty())
        return problem;
    std::lock_guard lock(m_mutex);
    m_authorised = true;
    return {};
}

std::string SignInTicket::status(std::string_view ticket_id, std::string_view ticket_secret) const
{
    if (ticket_id != id || ticket_secret != secret)
        return "expired";
    std::lock_guard lock(m_mutex);
    return m_authorised ? "success" : "waiting";
}

}  // namespace tovi::program_test
