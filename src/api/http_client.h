#pragma once
// The one HTTP client every service call goes through, on libcurl with OpenSSL. Connections are
// shared between all requests (idle at most 90 s, at most 32 kept); TLS always verifies the peer
// against the system's CA store; proxies come from the environment. Redirects are followed here
// rather than inside libcurl so that only http/https targets are taken and a Cookie header never
// reaches another origin.
//
// Each request carries its own time limit, enforced as a timer on the executor's clock that
// cancels the transfer, and a caller's CancelToken: after it fires the transfer is dropped.
// send() and the body reads block the calling worker; any number of threads may use one client.

#include "api/shared_bytes.h"
#include "base/clock.h"
#include "base/executor.h"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovi::api::http {

enum class ErrorKind { Builder, Request, Redirect, Body, Decode };

// The largest answer body read. The service's answers are a few kilobytes; anything near this is
// broken or hostile, and reading it whole would hold it all in memory.
inline constexpr std::size_t max_answer_bytes = 16 * 1024 * 1024;

// A failure of the client. Its text is "<kind>[ for url (<url>)][: <cause>]"; the URL in it has
// user names, passwords and query values masked, because error texts reach the log and the UI.
struct HttpError {
    ErrorKind kind = ErrorKind::Request;
    std::optional<std::string> url;
    std::string cause;
    bool timeout = false;    // the request's own time limit ran out
    bool connect = false;    // no connection (or no TLS session) to the server was established
    bool cancelled = false;  // the caller's token fired; nobody reports this one

    std::string text() const;
};

// One field of a multipart form. Its content is read straight from the shared bytes while the
// request is sent, so a large file part is never copied by the client.
struct Part {
    std::string name;
    SharedBytes content;
    std::optional<std::string> file_name = {};
    std::optional<std::string> content_type = {};
};

// Which targets a request may reach, including through redirects.
enum class Transport {
    Any,               // http or https
    SecureOrLoopback,  // https, or http only to the loopback address
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::optional<std::string> body = {};  // sent as is; the caller adds its Content-Type
    std::vector<Part> form = {};           // a multipart form when not empty
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
    Transport transport = Transport::Any;
};

class HttpClient;
struct Flight;
struct Transfer;
struct ConnectionShare;

// An answer whose status line and headers have arrived; the body is read on demand. Dropping it
// unread abandons the connection.
class Response {
public:
    Response(Response&&) noexcept;
    Response& operator=(Response&&) noexcept;
    ~Response();

    int status() const { return m_status; }
    std::string const& url() const { return m_url; }
    // When the status line and headers were complete, on the client's clock.
    Clock::SteadyTime headers_at() const { return m_headers_at; }
    std::vector<std::pair<std::string, std::string>> const& headers() const { return m_headers; }
    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;

    // The whole body; a failure is of kind Body.
    std::expected<std::string, HttpError> bytes();
    // The body piece by piece as it arrives, neither held in memory nor capped like bytes() (a
    // large download). `chunk` runs on the calling thread and answers false to stop, which ends
    // the transfer with a failure of kind Body.
    std::expected<void, HttpError> stream(std::function<bool(std::string_view)> const& chunk);
    // The body decoded by the charset of its Content-Type (UTF-8 when none), a byte-order mark
    // removed and malformed sequences replaced.
    std::expected<std::string, HttpError> text();

private:
    friend class HttpClient;
    Response(std::unique_ptr<Flight> flight, std::unique_ptr<Transfer> transfer);

    std::unique_ptr<Flight> m_flight;
    std::unique_ptr<Transfer> m_transfer;
    int m_status = 0;
    std::string m_url;
    Clock::SteadyTime m_headers_at{};
    std::vector<std::pair<std::string, std::string>> m_headers;
};

struct ClientOptions {
    // Trust only this CA (PEM) instead of the system store. For tests that bring their own.
    std::optional<std::string> trusted_ca_pem = {};
};

class HttpClient {
public:
    using Options = ClientOptions;

    explicit HttpClient(Executor& executor, Options options = {});
    ~HttpClient();
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    // Sends the request and waits for the final answer's status and headers, following up to
    // 10 redirects. The request's time limit covers everything up to the end of the body.
    std::expected<Response, HttpError> send(Request request, CancelToken const& cancel = {});

    Executor& executor() const { return m_executor; }
    Clock& clock() const { return m_executor.clock(); }

private:
    friend struct Transfer;
    std::expected<std::unique_ptr<Transfer>, HttpError> start(Request const& request, Flight& flight);

    Executor& m_executor;
    Options m_options;
    std::unique_ptr<ConnectionShare> m_share;  // null when libcurl could not make one
};

// "scheme://host[:port]" of an absolute http(s) URL, host in lower case and the port always
// written; nothing when the URL cannot be read.
std::optional<std::string> origin_of(std::string_view url);
// https, or http to a loopback address literal ("localhost", 127.x.x.x, [::1]).
bool is_secure_or_loopback(std::string_view url);
// The URL as it may appear in a log line or an error text: user name and password left out, every
// query value replaced by "***", the rest as given.
std::string redact_url(std::string_view url);

}  // namespace tovi::api::http
