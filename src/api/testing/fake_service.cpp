#include "api/testing/fake_service.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tovi::api::test {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
// cpp-httplib does not hand its sockets to handlers. Here it is compiled from its header, and its
// accept goes through this one, which keeps every connection's socket (a closed one's number may
// come back as another's: each is looked at again before it is cut).
std::mutex accepted_mutex;
std::set<NativeSocket> accepted;

NativeSocket accept_and_keep(NativeSocket listener, sockaddr* address, int* size)
{
    auto const connection = ::accept(listener, address, size);
    if (connection != INVALID_SOCKET) {
        std::lock_guard lock(accepted_mutex);
        accepted.insert(connection);
    }
    return connection;
}

std::vector<NativeSocket> open_sockets()
{
    std::lock_guard lock(accepted_mutex);
    return {accepted.begin(), accepted.end()};
}

void shut_down(NativeSocket socket) { ::shutdown(socket, SD_BOTH); }
#else
using NativeSocket = int;
// cpp-httplib does not hand its sockets to handlers, and Debian's build of it is a library: every
// descriptor of the process is a candidate.
std::vector<NativeSocket> open_sockets()
{
    std::vector<NativeSocket> sockets;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        try {
            sockets.push_back(std::stoi(entry.path().filename().string()));
        } catch (...) {
        }
    }
    return sockets;
}

void shut_down(NativeSocket socket) { ::shutdown(socket, SHUT_RDWR); }
#endif

}  // namespace
}  // namespace tovi::api::test

#ifdef _WIN32
#define accept(listener, address, size) tovi::api::test::accept_and_keep(listener, address, size)
#include <httplib.h>
#undef accept
#else
#include <httplib.h>
#endif

namespace tovi::api::test {
namespace {

int port_of(sockaddr_storage const& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in const&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 const&>(address).sin6_port);
    return -1;
}

// Finds the server side of the connection from `remote_port` (of every connection when none is
// given) and cuts it: the peer sees the connection end without an answer.
void drop_connections(int server_port, std::optional<int> remote_port = std::nullopt)
{
    for (auto const socket : open_sockets()) {
        sockaddr_storage peer{}, local{};
        socklen_t peer_size = sizeof peer, local_size = sizeof local;
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
            getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_size) != 0)
            continue;
        if ((remote_port && port_of(peer) != *remote_port) || port_of(local) != server_port)
            continue;
        linger abort{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<char const*>(&abort), sizeof abort);
        shut_down(socket);
    }
}

// The request this server thread is answering, so that the logger, which cpp-httplib calls on the
// same thread once the answer has been written, can note the time on its record.
thread_local std::optional<std::size_t> answering_request;

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void run(std::string const& command)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("test certificate step failed: " + command);
}

// A CA and a server certificate for 127.0.0.1 signed by it, made fresh for each service.
void make_certificates(std::filesystem::path const& dir)
{
    auto const at = [&](char const* name) { return "'" + (dir / name).string() + "'"; };
    std::ofstream(dir / "server.ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Tovi Test CA'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
        " -keyout " +
        at("ca.key") + " -out " + at("ca.pem"));
    run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1'"
        " -keyout " +
        at("server.key") + " -out " + at("server.csr"));
    run("openssl x509 -req -days 2 -in " + at("server.csr") + " -CA " + at("ca.pem") + " -CAkey " + at("ca.key") +
        " -CAcreateserial -extfile " + at("server.ext") + " -out " + at("server.pem"));
}
#endif

void add_cors_headers(std::string const& allowed_origin, httplib::Request const& request, httplib::Response& response)
{
    if (allowed_origin.empty() || request.get_header_value("Origin") != allowed_origin)
        return;
    response.set_header("Access-Control-Allow-Origin", allowed_origin);
    response.set_header("Vary", "Origin");
    if (request.method == "OPTIONS") {
        response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
        response.set_header("Access-Control-Allow-Headers", request.get_header_value("Access-Control-Request-Headers"));
        response.set_header("Access-Control-Max-Age", "600");
    }
}

}  // namespace

struct FakeService::Server {
    std::unique_ptr<httplib::Server> http;
};

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    for (auto const& [key, value] : headers)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(),
                                                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    return std::nullopt;
}

RecordedPart const* RecordedRequest::part(std::string_view name) const
{
    for (auto const& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

FakeService::FakeService(Transport transport) : m_transport(transport), m_server(std::make_unique<Server>())
{
    if (transport == Transport::Https) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
        throw std::runtime_error("this build of the fake service has no TLS");
#else
        char pattern[] = "/tmp/tovi-fake-service-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a folder for test certificates");
        m_temp_dir = pattern;
        make_certificates(m_temp_dir);
        m_ca_pem = read_file(std::filesystem::path(m_temp_dir) / "ca.pem");
        auto const server_pem = (std::filesystem::path(m_temp_dir) / "server.pem").string();
        auto const server_key = (std::filesystem::path(m_temp_dir) / "server.key").string();
        m_server->http = std::make_unique<httplib::SSLServer>(server_pem.c_str(), server_key.c_str());
#endif
    } else {
        m_server->http = std::make_unique<httplib::Server>();
    }
    auto& server = *m_server->http;
    auto handler = [this](httplib::Request const& request, httplib::Response& response) {
        add_cors_headers(allowed_origin(), request, response);
        RecordedRequest recorded{.method = request.method,
                                 .target = request.target,
                                 .path = request.path,
                                 .query = {request.params.begin(), request.params.end()},
                                 .body = request.body};
        recorded.received_at = std::chrono::steady_clock::now();
        for (auto const& [name, value] : request.headers)
            recorded.headers.emplace(name, value);
        for (auto const& [name, file] : request.files)
            recorded.parts.push_back({file.name, file.filename, file.content_type, file.content});
        auto reply = next_reply(recorded);
        record(std::move(recorded));
        if (reply.delay.count() > 0)
            std::this_thread::sleep_for(reply.delay);
        switch (reply.behaviour) {
        case Reply::Behaviour::HangBeforeHeaders:
            hold();
            response.status = 503;
            return;
        case Reply::Behaviour::Close:
            drop_connections(m_port, request.remote_port);
            response.status = 500;
            return;
        case Reply::Behaviour::StallAfterHeaders:
            response.status = reply.status;
            response.set_chunked_content_provider(reply.content_type, [this](std::size_t, httplib::DataSink&) {
                hold();
                return false;
            });
            return;
        case Reply::Behaviour::Chunked:
            response.status = reply.status;
            response.set_chunked_content_provider(reply.content_type, [body = reply.body, piece = reply.chunk_bytes](
                                                                          std::size_t sent, httplib::DataSink& sink) {
                if (sent >= body.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body.data() + sent, std::min(piece, body.size() - sent));
            });
            return;
        case Reply::Behaviour::StallPartWay:
            response.status = reply.status;
            response.set_content_provider(
                reply.announced_bytes, reply.content_type,
                [this, body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset < body.size())
                        return sink.write(body.data() + offset, body.size() - offset);
                    hold();
                    return false;
                });
            return;
        case Reply::Behaviour::Answer: break;
        }
        response.status = reply.status;
        for (auto const& [name, value] : reply.headers)
            response.set_header(name, value);
        response.set_content(reply.body, reply.content_type);
    };
    server.Options(".*", [this](httplib::Request const& request, httplib::Response& response) {
        add_cors_headers(allowed_origin(), request, response);
        response.status = 204;
    });
    // Headers and body go out in separate writes; held back for an acknowledgement the client
    // delays, the body would arrive 40 ms after the service had written it.
    server.set_tcp_nodelay(true);
    server.set_logger([this](httplib::Request const&, httplib::Response const&) {
        auto const written = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        if (auto const index = std::exchange(answering_request, std::nullopt); index && *index < m_requests.size())
            m_requests[*index].replied_at = written;
    });
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    m_port = server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the fake service cannot bind to 127.0.0.1");
    m_listener = std::thread([&server] { server.listen_after_bind(); });
    // cpp-httplib ignores stop() until its accept loop runs.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool FakeService::serves_tls()
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    return true;
#else
    return false;
#endif
}

FakeService::~FakeService()
{
    stop();
    if (!m_temp_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_temp_dir, ignored);
    }
}

std::string FakeService::base_url() const
{
    return (m_transport == Transport::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
}

void FakeService::script(std::string path, std::vector<Reply> replies)
{
    std::lock_guard lock(m_mutex);
    m_scripts[std::move(path)] = std::deque<Reply>(replies.begin(), replies.end());
}

std::string FakeService::allowed_origin() const
{
    std::lock_guard lock(m_mutex);
    return m_allowed_origin;
}

void FakeService::respond(std::string path, Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responders[std::move(path)] = std::move(responder);
}

void FakeService::allow_origin(std::string origin)
{
    std::lock_guard lock(m_mutex);
    m_allowed_origin = std::move(origin);
}

Reply FakeService::next_reply(RecordedRequest const& request)
{
    auto const& path = request.path;
    std::unique_lock lock(m_mutex);
    if (auto const responder = m_responders.find(path); responder != m_responders.end()) {
        auto const respond = responder->second;
        lock.unlock();
        std::lock_guard one_at_a_time(m_responding);
        return respond(request);
    }
    auto found = m_scripts.find(path);
    if (found == m_scripts.end() || found->second.empty())
        return Reply{.status = 404, .body = "no script for " + path, .content_type = "text/plain"};
    auto reply = found->second.front();
    if (found->second.size() > 1)
        found->second.pop_front();
    return reply;
}

void FakeService::record(RecordedRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        answering_request = m_requests.size();
        m_requests.push_back(std::move(request));
    }
    m_changed.notify_all();
}

std::vector<RecordedRequest> FakeService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool FakeService::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
}

void FakeService::hold()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopping; });
}

void FakeService::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && !m_listener.joinable())
            return;
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server->http->stop();
    // Idle keep-alive connections would hold the server's threads for seconds.
    drop_connections(m_port);
    if (m_listener.joinable())
        m_listener.join();
}

void clear_proxy_environment()
{
    for (auto const* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
#ifdef _WIN32
        _putenv_s(name, "");  // an empty value removes it
#else
        unsetenv(name);
#endif
}

}  // namespace tovi::api::test
