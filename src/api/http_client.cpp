#include "api/http_client.h"

#include "base/utf8.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace tovi::api::http {
namespace {

constexpr long idle_connection_seconds = 90;
// NOTE: libcurl bounds the pool as a whole, not per host; the service is a single host, so 32
// kept connections overall is the nearest equivalent.
constexpr long kept_connections = 32;
constexpr int redirect_limit = 10;
// Poll slice of a transfer; cancellation and the time limit wake it at once through the
// multi handle's wake-up, so this only bounds a missed wake-up.
constexpr int poll_slice_ms = 1000;

std::string lower(std::string_view text)
{
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// A URL read by libcurl's parser.
class ParsedUrl {
public:
    ParsedUrl() : m_handle(curl_url()) {}
    ParsedUrl(ParsedUrl const&) = delete;
    ~ParsedUrl() { curl_url_cleanup(m_handle); }

    // Any scheme parses, also one this libcurl was built without (the Windows build speaks HTTP
    // only), so that the scheme check below refuses it with the same text everywhere.
    CURLUcode set(std::string_view url)
    {
        return curl_url_set(m_handle, CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME);
    }
    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const
    {
        char* value = nullptr;
        if (curl_url_get(m_handle, part, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        std::string out(value);
        curl_free(value);
        return out;
    }
    void clear(CURLUPart part) { curl_url_set(m_handle, part, nullptr, 0); }
    void set_part(CURLUPart part, std::string const& value) { curl_url_set(m_handle, part, value.c_str(), 0); }

private:
    CURLU* m_handle;
};

// Four decimal numbers 0-255 joined by dots, no leading zeros: what inet_pton accepts as IPv4.
bool is_ipv4_literal(std::string_view text)
{
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (!text.starts_with('.'))
                return false;
            text.remove_prefix(1);
        }
        unsigned value = 0;
        auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        auto const digits = static_cast<std::size_t>(end - text.data());
        if (error != std::errc{} || digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[0] == '0'))
            return false;
        text.remove_prefix(digits);
    }
    return text.empty();
}

bool is_loopback(std::string_view host)
{
    auto const name = lower(host);
    if (name == "localhost" || name == "[::1]")
        return true;
    // Only an address literal counts: a name such as "127.example.com" may resolve anywhere.
    return is_ipv4_literal(name) && name.starts_with("127.");
}

bool valid_header_value(std::string_view value)
{
    return std::ranges::none_of(value, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

bool valid_header_name(std::string_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
        return c > 0x20 && c < 0x7f && c != ':' && c != '(' && c != ')' && c != ',' && c != ';' && c != '"';
    });
}

bool is_connect_failure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return true;
    default: return false;
    }
}

std::string latin1_to_utf8(std::string_view bytes)
{
    std::string out;
    for (unsigned char c : bytes)
        utf8::encode(c, out);  // Latin-1 is the first 256 code points
    return out;
}

std::optional<std::string> charset_of(std::optional<std::string> const& content_type)
{
    if (!content_type)
        return std::nullopt;
    auto const type = lower(*content_type);
    auto at = type.find("charset=");
    if (at == std::string::npos)
        return std::nullopt;
    auto value = type.substr(at + 8);
    value = value.substr(0, value.find(';'));
    std::erase(value, '"');
    std::erase(value, ' ');
    return value;
}

// Feeds one form part's bytes to libcurl from where they already are. libcurl copies each piece
// into its send buffer, and nothing else copies them. A transfer may need the bytes again from the
// start (a reused connection that turns out to be closed), hence the seek.
class PartReader {
public:
    // Owned by the mime part from here on: libcurl frees it with the mime structure.
    static bool attach(curl_mimepart* part, SharedBytes const& bytes)
    {
        auto reader = std::make_unique<PartReader>(bytes);
        if (curl_mime_data_cb(part, static_cast<curl_off_t>(bytes.size()), &on_read, &on_seek, &on_free,
                              reader.get()) != CURLE_OK)
            return false;
        (void)reader.release();
        return true;
    }

    explicit PartReader(SharedBytes bytes) : m_bytes(std::move(bytes)) {}

private:
    static std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& reader = *static_cast<PartReader*>(self);
        auto const piece = reader.m_bytes.view().substr(reader.m_offset, size * count);
        std::ranges::copy(piece, buffer);
        reader.m_offset += piece.size();
        return piece.size();
    }

    static int on_seek(void* self, curl_off_t offset, int origin)
    {
        auto& reader = *static_cast<PartReader*>(self);
        curl_off_t const size = static_cast<curl_off_t>(reader.m_bytes.size());
        curl_off_t base = 0;
        switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<curl_off_t>(reader.m_offset); break;
        case SEEK_END: base = size; break;
        default: return CURL_SEEKFUNC_CANTSEEK;
        }
        if (offset < -base || offset > size - base)
            return CURL_SEEKFUNC_FAIL;
        reader.m_offset = static_cast<std::size_t>(base + offset);
        return CURL_SEEKFUNC_OK;
    }

    static void on_free(void* self) { delete static_cast<PartReader*>(self); }

    SharedBytes m_bytes;
    std::size_t m_offset = 0;
};

// libcurl writes the scheme in lower case and an empty path as "/". A logged address should read
// as the one that is stored and joined with paths: "https://host", not "https://host/". Only the
// scheme's case and that slash are taken from `given`, and only when libcurl read it the same way.
std::string as_given(std::string_view given, std::string rebuilt)
{
    auto const scheme_end = rebuilt.find("://");
    if (scheme_end == std::string::npos)
        return rebuilt;
    auto const authority = scheme_end + 3;
    if (given.size() < authority ||
        !equals_ignoring_case(given.substr(0, authority), std::string_view(rebuilt).substr(0, authority)))
        return rebuilt;
    auto const given_path = given.find_first_of("/?#", authority);
    auto const rebuilt_path = rebuilt.find_first_of("/?#", authority);
    bool const slash_added = (given_path == std::string_view::npos || given[given_path] != '/') &&
                             rebuilt_path != std::string::npos && rebuilt[rebuilt_path] == '/';
    if (slash_added)
        rebuilt.erase(rebuilt_path, 1);
    rebuilt.replace(0, authority, given.substr(0, authority));
    return rebuilt;
}

}  // namespace

std::string HttpError::text() const
{
    std::string_view kind_text;
    switch (kind) {
    case ErrorKind::Builder: kind_text = "builder error"; break;
    case ErrorKind::Request: kind_text = "error sending request"; break;
    case ErrorKind::Redirect: kind_text = "error following redirect"; break;
    case ErrorKind::Body: kind_text = "request or response body error"; break;
    case ErrorKind::Decode: kind_text = "error decoding response body"; break;
    }
    std::string out(kind_text);
    if (url)
        out += fmt::format(" for url ({})", *url);
    if (!cause.empty())
        out += ": " + cause;
    return out;
}

std::optional<std::string> origin_of(std::string_view url)
{
    ParsedUrl parsed;
    if (parsed.set(url) != CURLUE_OK)
        return std::nullopt;
    auto scheme = parsed.get(CURLUPART_SCHEME);
    auto host = parsed.get(CURLUPART_HOST);
    auto port = parsed.get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port || (*scheme != "http" && *scheme != "https"))
        return std::nullopt;
    return fmt::format("{}://{}:{}", lower(*scheme), lower(*host), *port);
}

bool is_secure_or_loopback(std::string_view url)
{
    ParsedUrl parsed;
    if (parsed.set(url) != CURLUE_OK)
        return false;
    auto const scheme = lower(parsed.get(CURLUPART_SCHEME).value_or(""));
    return scheme == "https" || (scheme == "http" && is_loopback(parsed.get(CURLUPART_HOST).value_or("")));
}

std::string redact_url(std::string_view url)
{
    ParsedUrl parsed;
    if (parsed.set(url) != CURLUE_OK)
        return "(unreadable URL)";
    if (parsed.get(CURLUPART_USER))
        parsed.clear(CURLUPART_USER);
    if (parsed.get(CURLUPART_PASSWORD))
        parsed.clear(CURLUPART_PASSWORD);
    if (auto query = parsed.get(CURLUPART_QUERY)) {
        std::string masked;
        std::size_t start = 0;
        while (start <= query->size()) {
            auto end = query->find('&', start);
            if (end == std::string::npos)
                end = query->size();
            auto const pair = std::string_view(*query).substr(start, end - start);
            if (!masked.empty())
                masked += '&';
            auto const equals = pair.find('=');
            masked +=
                equals == std::string_view::npos ? std::string(pair) : std::string(pair.substr(0, equals)) + "=***";
            start = end + 1;
        }
        parsed.set_part(CURLUPART_QUERY, masked);
    }
    auto const rebuilt = parsed.get(CURLUPART_URL);
    return rebuilt ? as_given(url, *rebuilt) : "(unreadable URL)";
}

// One call of send(): its time limit and cancellation, shared by the redirect hops and the body.
struct Flight {
    explicit Flight(CancelToken const& caller) : stop(caller) {}
    CancelSource stop;
    std::atomic<bool> timed_out = false;
    CancelRegistration timer;
};

// One HTTP exchange on libcurl's multi interface, driven by the thread that waits for it.
struct Transfer {
    Transfer(HttpClient& client, Flight& flight, std::string url)
        : client(client), flight(flight), url(std::move(url)), multi(curl_multi_init()), easy(curl_easy_init())
    {
    }
    Transfer(Transfer const&) = delete;
    ~Transfer()
    {
        wake.reset();
        if (added)
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(header_list);
        curl_mime_free(mime);
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            auto const space = line.find(' ');
            transfer.status =
                space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
            transfer.headers.clear();
        } else if (line.empty()) {
            // Interim answers (100 Continue) end with a blank line too; only a final one counts.
            if (transfer.status >= 200 && !transfer.headers_done) {
                transfer.headers_done = true;
                transfer.headers_at = transfer.client.clock().steady_now();
            }
        } else if (auto const colon = line.find(':'); colon != std::string_view::npos) {
            auto value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.remove_suffix(1);
            transfer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        return size * count;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        if (transfer.reader) {
            bool taken = false;
            try {
                taken = (*transfer.reader)(std::string_view(data, size * count));
            } catch (...) {
                // An exception must not cross libcurl: it stops the transfer like a refusal.
            }
            transfer.stopped_by_reader = !taken;
            return taken ? size * count : 0;
        }
        if (transfer.body.size() + size * count > max_answer_bytes) {
            transfer.too_large = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        transfer.body.append(data, size * count);
        return size * count;
    }

    enum class Drive { Ready, Done, Stopped };

    // Moves the transfer on until `ready` holds, it ends, or the flight is stopped.
    template <class Ready>
    Drive drive(Ready ready)
    {
        for (;;) {
            if (ready())
                return Drive::Ready;
            if (done)
                return Drive::Done;
            if (flight.stop.cancelled())
                return Drive::Stopped;
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    done = true;
                    result = message->data.result;
                }
            }
            if (ready())
                return Drive::Ready;
            if (done)
                return Drive::Done;
            curl_multi_poll(multi, nullptr, 0, poll_slice_ms, nullptr);
        }
    }

    HttpError failure(ErrorKind kind) const
    {
        HttpError error{kind, redact_url(url), {}};
        if (flight.stop.cancelled()) {
            error.timeout = flight.timed_out.load();
            error.cancelled = !error.timeout;
            error.cause = error.timeout ? "operation timed out" : "operation cancelled";
            return error;
        }
        if (stopped_by_reader) {
            error.cause = "the reader stopped the transfer";
            return error;
        }
        if (too_large) {
            error.cause = fmt::format("the answer is larger than {} bytes", max_answer_bytes);
            return error;
        }
        error.cause = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(result));
        error.timeout = result == CURLE_OPERATION_TIMEDOUT;
        error.connect = is_connect_failure(result);
        return error;
    }

    HttpClient& client;
    Flight& flight;
    std::string url;
    CURLM* multi;
    CURL* easy;
    curl_slist* header_list = nullptr;
    curl_mime* mime = nullptr;
    bool added = false;
    char error_buffer[CURL_ERROR_SIZE] = {};
    CancelRegistration wake;

    int status = 0;
    bool headers_done = false;
    Clock::SteadyTime headers_at{};
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool too_large = false;
    std::function<bool(std::string_view)> const* reader = nullptr;  // set while stream() runs
    bool stopped_by_reader = false;
    bool done = false;
    CURLcode result = CURLE_OK;
};

Response::Response(std::unique_ptr<Flight> flight, std::unique_ptr<Transfer> transfer)
    : m_flight(std::move(flight)), m_transfer(std::move(transfer)), m_status(m_transfer->status),
      m_url(m_transfer->url), m_headers_at(m_transfer->headers_at), m_headers(m_transfer->headers)
{
}

Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;

Response::~Response()
{
    // The transfer first: the flight's timer may still fire into it until then.
    m_transfer.reset();
    m_flight.reset();
}

std::optional<std::string> Response::header(std::string_view name) const
{
    for (auto const& [key, value] : m_headers)
        if (equals_ignoring_case(key, name))
            return value;
    return std::nullopt;
}

std::expected<std::string, HttpError> Response::bytes()
{
    auto& transfer = *m_transfer;
    if (transfer.drive([] { return false; }) == Transfer::Drive::Stopped || transfer.result != CURLE_OK)
        return std::unexpected(transfer.failure(ErrorKind::Body));
    return std::move(transfer.body);
}

std::expected<void, HttpError> Response::stream(std::function<bool(std::string_view)> const& chunk)
{
    auto& transfer = *m_transfer;
    // What arrived together with the headers, in pieces no larger than libcurl's own.
    auto const early = std::exchange(transfer.body, {});
    for (std::size_t at = 0; at < early.size(); at += CURL_MAX_WRITE_SIZE) {
        if (!chunk(std::string_view(early).substr(at, CURL_MAX_WRITE_SIZE))) {
            transfer.stopped_by_reader = true;
            return std::unexpected(transfer.failure(ErrorKind::Body));
        }
    }
    transfer.reader = &chunk;
    auto const outcome = transfer.drive([] { return false; });
    transfer.reader = nullptr;
    if (outcome == Transfer::Drive::Stopped || transfer.result != CURLE_OK)
        return std::unexpected(transfer.failure(ErrorKind::Body));
    return {};
}

std::expected<std::string, HttpError> Response::text()
{
    auto body = bytes();
    if (!body)
        return body;
    auto const charset = charset_of(header("Content-Type"));
    if (charset &&
        (*charset == "iso-8859-1" || *charset == "latin1" || *charset == "windows-1252" || *charset == "us-ascii"))
        return latin1_to_utf8(*body);
    std::string_view text(*body);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return replace_invalid_utf8(text);
}

// Connections, TLS sessions and DNS answers shared by every transfer of one client.
struct ConnectionShare {
    CURLSH* handle = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    ConnectionShare(ConnectionShare const&) = delete;
    ConnectionShare& operator=(ConnectionShare const&) = delete;
    ~ConnectionShare()
    {
        if (handle)
            curl_share_cleanup(handle);
    }

    static std::unique_ptr<ConnectionShare> create()
    {
        auto share = std::unique_ptr<ConnectionShare>(new ConnectionShare);
        share->handle = curl_share_init();
        if (!share->handle)
            return nullptr;
        curl_share_setopt(
            share->handle, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* self) {
                static_cast<ConnectionShare*>(self)->locks[data].lock();
            });
        curl_share_setopt(
            share->handle, CURLSHOPT_UNLOCKFUNC,
            +[](CURL*, curl_lock_data data, void* self) { static_cast<ConnectionShare*>(self)->locks[data].unlock(); });
        curl_share_setopt(share->handle, CURLSHOPT_USERDATA, share.get());
        curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return share;
    }

private:
    ConnectionShare() = default;
};

HttpClient::HttpClient(Executor& executor, Options options) : m_executor(executor), m_options(std::move(options))
{
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Without a share every transfer still works, only without reusing connections.
    m_share = ConnectionShare::create();
}

HttpClient::~HttpClient() = default;

std::expected<std::unique_ptr<Transfer>, HttpError> HttpClient::start(Request const& request, Flight& flight)
{
    ParsedUrl parsed;
    if (auto const code = parsed.set(request.url); code != CURLUE_OK)
        return std::unexpected(HttpError{ErrorKind::Builder, std::nullopt, curl_url_strerror(code)});
    auto const scheme = lower(parsed.get(CURLUPART_SCHEME).value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::unexpected(HttpError{ErrorKind::Builder, redact_url(request.url), "URL scheme is not allowed"});
    if (request.transport == Transport::SecureOrLoopback && scheme == "http" &&
        !is_loopback(parsed.get(CURLUPART_HOST).value_or("")))
        return std::unexpected(HttpError{ErrorKind::Builder, redact_url(request.url),
                                         "plain http is refused outside the loopback address"});
    for (auto const& [name, value] : request.headers) {
        // A header value holding a line break would let stored or passed-in text add headers
        // of its own; libcurl sends such values unchecked.
        if (!valid_header_name(name) || !valid_header_value(value))
            return std::unexpected(HttpError{ErrorKind::Builder, std::nullopt, "failed to parse header value"});
    }

    auto transfer = std::make_unique<Transfer>(*this, flight, request.url);
    if (!transfer->multi || !transfer->easy)
        return std::unexpected(HttpError{ErrorKind::Builder, std::nullopt, "cannot create a transfer"});
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_buffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, idle_connection_seconds);
    curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, kept_connections);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_share)
        curl_easy_setopt(easy, CURLOPT_SHARE, m_share->handle);
    if (m_options.trusted_ca_pem) {
        curl_blob blob{m_options.trusted_ca_pem->data(), m_options.trusted_ca_pem->size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }

    for (auto const& [name, value] : request.headers)
        transfer->header_list = curl_slist_append(transfer->header_list, (name + ": " + value).c_str());
    // libcurl would otherwise ask large uploads to wait for "100 Continue".
    transfer->header_list = curl_slist_append(transfer->header_list, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);

    if (!request.form.empty()) {
        transfer->mime = curl_mime_init(easy);
        for (auto const& part : request.form) {
            curl_mimepart* added = curl_mime_addpart(transfer->mime);
            curl_mime_name(added, part.name.c_str());
            if (!PartReader::attach(added, part.content))
                return std::unexpected(HttpError{ErrorKind::Builder, std::nullopt, "cannot attach a form part"});
            if (part.file_name)
                curl_mime_filename(added, part.file_name->c_str());
            if (part.content_type)
                curl_mime_type(added, part.content_type->c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
    } else if (request.body || request.method == "POST") {
        auto const& body = request.body ? *request.body : std::string();
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (request.method != "GET" && request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    if (curl_multi_add_handle(transfer->multi, easy) != CURLM_OK)
        return std::unexpected(HttpError{ErrorKind::Builder, std::nullopt, "cannot start a transfer"});
    transfer->added = true;
    transfer->wake = flight.stop.token().on_cancel([multi = transfer->multi] { curl_multi_wakeup(multi); });
    return transfer;
}

std::expected<Response, HttpError> HttpClient::send(Request request, CancelToken const& cancel)
{
    auto flight = std::make_unique<Flight>(cancel);
    flight->timer = m_executor.call_at(clock().steady_now() + request.timeout, [f = flight.get()] {
        f->timed_out = true;
        f->stop.cancel();
    });
    for (int redirects = 0;; ++redirects) {
        auto started = start(request, *flight);
        if (!started)
            return std::unexpected(std::move(started.error()));
        auto transfer = std::move(*started);
        auto const outcome = transfer->drive([&] { return transfer->headers_done; });
        if (outcome != Transfer::Drive::Ready)
            return std::unexpected(transfer->failure(ErrorKind::Request));

        auto const status = transfer->status;
        auto location = std::optional<std::string>{};
        for (auto const& [name, value] : transfer->headers)
            if (equals_ignoring_case(name, "Location"))
                location = value;
        bool const redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || !location)
            return Response(std::move(flight), std::move(transfer));

        if (redirects == redirect_limit)
            return std::unexpected(HttpError{ErrorKind::Redirect, redact_url(request.url), "too many redirects"});
        ParsedUrl next;
        next.set(request.url);
        if (next.set(*location) != CURLUE_OK)
            return std::unexpected(HttpError{ErrorKind::Redirect, redact_url(request.url), "invalid redirect target"});
        auto const target = next.get(CURLUPART_URL).value_or("");
        auto const target_scheme = lower(next.get(CURLUPART_SCHEME).value_or(""));
        if (target_scheme != "http" && target_scheme != "https")
            return std::unexpected(HttpError{ErrorKind::Redirect, redact_url(target), "URL scheme is not allowed"});
        // Credentials belong to the origin they were meant for.
        if (origin_of(target) != origin_of(request.url))
            std::erase_if(request.headers, [](auto const& header) {
                return equals_ignoring_case(header.first, "Cookie") ||
                       equals_ignoring_case(header.first, "Authorization");
            });
        if ((status == 303 && request.method != "HEAD") ||
            ((status == 301 || status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.reset();
            request.form.clear();
            std::erase_if(request.headers, [](auto const& header) {
                return equals_ignoring_case(header.first, "Content-Type") ||
                       equals_ignoring_case(header.first, "Content-Length");
            });
        }
        request.url = target;
    }
}

}  // namespace tovi::api::http
