#include "framework/plugins/single_instance.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace tovi::framework::plugins {

namespace {

// A launch's connection; closing it without an answer tells the launch it was not taken.
struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;
    ~Connection() { ::close(fd); }
    void answer(std::string_view text) const
    {
        [[maybe_unused]] auto const n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    int fd;
};

enum class Received { Complete, TooLarge, Failed };

Received receive_all(int fd, std::string& data)
{
    char buffer[4096];
    for (;;) {
        auto const n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Received::Failed;
        if (n == 0)
            return Received::Complete;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > launch_message_limit)
            return Received::TooLarge;
    }
}

bool same_user(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
};

std::optional<Launch> parse_launch(std::string const& data)
{
    auto const message = Json::parse(data, nullptr, false);
    if (!message.is_object() || !message.contains("args") || !message["args"].is_array())
        return std::nullopt;
    Launch launch;
    for (auto const& arg : message["args"])
        if (arg.is_string())
            launch.args.push_back(arg.get<std::string>());
    if (message.contains("cwd") && message["cwd"].is_string())
        launch.cwd = message["cwd"].get<std::string>();
    return launch;
}

}  // namespace

SingleInstancePlugin::SingleInstancePlugin(Callback callback, std::filesystem::path socket_path)
    : m_callback(std::move(callback)), m_socket_path(std::move(socket_path))
{
}

SingleInstancePlugin::SingleInstancePlugin(Callback callback, InstanceClaim claim)
    : m_callback(std::move(callback)), m_socket_path(claim.socket_path()), m_claim(std::move(claim))
{
}

SingleInstancePlugin::~SingleInstancePlugin() { stop(); }

std::optional<int> SingleInstancePlugin::start(AppHandle const& app, Json const&)
{
    if (!m_claim) {
        if (m_socket_path.empty()) {
            auto path = default_instance_socket(app.context().identifier);
            if (!path) {
                std::fprintf(stderr, "single instance: no private folder for the instance socket; running alone\n");
                return std::nullopt;
            }
            m_socket_path = *path;
        }
        auto outcome = claim_or_hand_over(m_socket_path, app.launch_args(), std::filesystem::current_path().string());
        if (auto const* handed = std::get_if<HandedOver>(&outcome))
            return handed->exit_code;
        m_claim = std::move(std::get<InstanceClaim>(outcome));
    }
    if (m_claim->listener() < 0)
        return std::nullopt;  // running alone; the claim said why
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        stop();
        return std::nullopt;
    }
    m_thread = std::thread([this, app] { serve(app); });
    return std::nullopt;
}

void SingleInstancePlugin::serve(AppHandle app)
{
    int const listener = m_claim->listener();
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        int const peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        auto connection = std::make_shared<Connection>(peer);
        timeval limit{1, 0};  // a peer that connects and says nothing must not stall the next launch
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        if (!same_user(peer))
            continue;
        std::string data;
        auto const received = receive_all(peer, data);
        if (received == Received::TooLarge) {
            connection->answer(
                fmt::format("refused: the launch exceeds the limit of {} bytes (1 MiB)", launch_message_limit));
            continue;
        }
        auto launch = received == Received::Complete ? parse_launch(data) : std::nullopt;
        if (!launch) {
            connection->answer("refused: the launch message was incomplete or malformed");
            continue;
        }
        // Acknowledged once the main thread has taken it; if the application ends first, the
        // connection closes unanswered and the launch reports that it was not taken.
        app.run_on_main_thread([callback = m_callback, app, launch = std::move(*launch), connection] {
            if (callback)
                callback(app, launch.args, launch.cwd);
            connection->answer("ok");
        });
    }
}

void SingleInstancePlugin::stop()
{
    if (m_thread.joinable()) {
        char const wake = 1;
        [[maybe_unused]] auto const written = ::write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int* fd : {&m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (m_claim)
        m_claim->release();
}

}  // namespace tovi::framework::plugins
