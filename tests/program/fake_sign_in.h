#pragma once
// The site's side of the browser sign-in, for the fake service: one ticket, which its authorize
// page authorises when the client's encrypted description reads right.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace tovi::program_test {

// The description as the client encrypts it (AES-128-ECB, PKCS#7, Base64): its text, or why it
// cannot be read.
struct Decrypted {
    std::string text;
    std::string error;
};
Decrypted decrypt_payload(std::string_view base64, std::string_view key);

// Why the decrypted description is refused, or empty when it is right: exactly
// {"name":…,"version":…,"platform":"Desktop","ts":…} without spaces, a name, the expected version,
// and a time within five minutes of `now`.
std::string payload_problem(std::string_view text, std::string_view expected_version,
                            std::chrono::system_clock::time_point now);

class SignInTicket {
public:
    // Both hold characters that must be escaped in a URL, so a client that forgets fails here.
    static constexpr std::string_view id = "e2e+ticket/42==";
    static constexpr std::string_view secret = "fake-ticket-secret+51d2";

    // Why the authorize page refuses, or empty after it authorised the ticket.
    std::string authorize(std::string_view ticket_id, std::string_view redirect, std::string_view payload,
                          std::string_view key, std::string_view expected_version);
    // "success", "waiting" (not yet authorised) or "expired" (another ticket).
    std::string status(std::string_view ticket_id, std::string_view ticket_secret) const;

private:
    mutable std::mutex m_mutex;
    bool m_authorised = false;
};

}  // namespace tovi::program_test
