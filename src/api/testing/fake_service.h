#pragma once
// An in-process stand-in for the recognition and account service, for tests: an HTTP (or HTTPS)
// server on 127.0.0.1 at a port the system picks. It records every request as it arrived and
// answers from a script per path. Stop it (or let the destructor do so) before anything its
// scripts reference goes away; stopping releases every answer still held back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tovi::api::test {

struct Reply {
    enum class Behaviour {
        Answer,             // status, headers and body
        HangBeforeHeaders,  // nothing at all until the service stops
        StallAfterHeaders,  // status and headers, then no body until the service stops
        Close,              // the connection is closed without any answer
        Chunked,            // the body in pieces of chunk_bytes, chunked, without a Content-Length
        StallPartWay,       // a Content-Length of announced_bytes and the body, then nothing more
                            // until the service stops
    };
    int status = 200;
    std::string body = {};
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers = {};
    Behaviour behaviour = Behaviour::Answer;
    std::chrono::milliseconds delay{0};  // real time before answering; keep it short
    std::size_t chunk_bytes = 4096;
    std::size_t announced_bytes = 0;

    static Reply json(int status, std::string body) { return {status, std::move(body)}; }
    static Reply hang() { return {.behaviour = Behaviour::HangBeforeHeaders}; }
    static Reply stall_after_headers(int status = 200)
    {
        return {.status = status, .behaviour = Behaviour::StallAfterHeaders};
    }
    static Reply close() { return {.behaviour = Behaviour::Close}; }
    static Reply chunked(std::string body, std::size_t chunk_bytes)
    {
        return {.body = std::move(body),
                .content_type = "application/octet-stream",
                .behaviour = Behaviour::Chunked,
                .chunk_bytes = chunk_bytes};
    }
    static Reply stall_part_way(std::string body, std::size_t announced_bytes)
    {
        return {.body = std::move(body),
                .content_type = "application/octet-stream",
                .behaviour = Behaviour::StallPartWay,
                .announced_bytes = announced_bytes};
    }
    static Reply redirect(int status, std::string location)
    {
        return {.status = status, .content_type = "text/plain", .headers = {{"Location", std::move(location)}}};
    }
};

struct RecordedPart {
    std::string name;
    std::string file_name;
    std::string content_type;
    std::string content;  // the bytes as received
};

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::multimap<std::string, std::string> query;    // the target's parameters, decoded
    std::multimap<std::string, std::string> headers;  // names in the case they were sent
    std::string body;                                 // empty for multipart forms, see parts
    std::vector<RecordedPart> parts;
    // Real time, for benchmarks: when the request had been read whole, and when the service had
    // finished writing its answer (unset until then).
    std::chrono::steady_clock::time_point received_at = {};
    std::optional<std::chrono::steady_clock::time_point> replied_at = {};

    std::optional<std::string> header(std::string_view name) const;
    RecordedPart const* part(std::string_view name) const;
};

class FakeService {
public:
    enum class Transport { Http, Https };

    // Https makes a test CA and a server certificate for 127.0.0.1 at start-up (openssl CLI).
    explicit FakeService(Transport transport = Transport::Http);
    // Whether Https is there: cpp-httplib serves TLS through OpenSSL, which the Windows build leaves out.
    static bool serves_tls();
    ~FakeService();
    FakeService(FakeService const&) = delete;
    FakeService& operator=(FakeService const&) = delete;

    // "http://127.0.0.1:<port>" (or https).
    std::string base_url() const;
    // The CA that signed the server certificate, PEM; empty for plain http.
    std::string const& ca_pem() const { return m_ca_pem; }

    // Answers for one path, used in order; the last one repeats. Unscripted paths get 404.
    void script(std::string path, std::vector<Reply> replies);
    // The answer for one path made from each request, for answers that depend on earlier requests.
    // Called on the service's threads, one request at a time.
    using Responder = std::function<Reply(RecordedRequest const&)>;
    void respond(std::string path, Responder responder);
    // Pages of `origin` may call the service as a browser allows: answers to requests from it
    // carry CORS headers, and its preflight requests (OPTIONS, not recorded) get 204.
    void allow_origin(std::string origin);
    std::vector<RecordedRequest> requests() const;
    // Waits (real time, at most `limit`) until `count` requests have arrived.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // Releases held answers, stops the server and joins its threads. Idempotent.
    void stop();

private:
    struct Server;
    Reply next_reply(RecordedRequest const& request);
    std::string allowed_origin() const;
    void record(RecordedRequest request);
    void hold();  // blocks until stop()

    Transport m_transport;
    std::string m_ca_pem;
    std::string m_temp_dir;
    std::unique_ptr<Server> m_server;
    int m_port = 0;
    std::thread m_listener;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, std::deque<Reply>> m_scripts;
    std::map<std::string, Responder> m_responders;
    std::mutex m_responding;  // one responder call at a time
    std::string m_allowed_origin;
    std::vector<RecordedRequest> m_requests;
    bool m_stopping = false;
};

// Proxy variables of the environment would send loopback requests elsewhere.
void clear_proxy_environment();

}  // namespace tovi::api::test
