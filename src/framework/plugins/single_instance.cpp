#include "framework/plugins/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovi::framework::plugins {

namespace {

constexpr std::size_t message_limit = 1 << 20;

bool private_folder(std::filesystem::path const& folder)
{
    struct stat info{};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

std::optional<sockaddr_un> address_of(std::filesystem::path const& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return address;
}

int connect_to(sockaddr_un const& address)
{
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, std::string const& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        auto const n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> receive_all(int fd)
{
    std::string data;
    char buffer[4096];
    for (;;) {
        auto const n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return data;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > message_limit)
            return std::nullopt;
    }
}

bool same_user(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::optional<std::filesystem::path> default_instance_socket(std::string const& identifier)
{
    auto const name = identifier.empty() ? std::string{"app"} : identifier;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && private_folder(runtime))
        return std::filesystem::path{runtime} / (name + ".instance");

    auto const folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!private_folder(folder))
        return std::nullopt;
    return folder / "instance";
}

SingleInstancePlugin::SingleInstancePlugin(Callback callback, std::filesystem::path socket_path)
    : m_callback(std::move(callback)), m_socket_path(std::move(socket_path))
{
}

SingleInstancePlugin::~SingleInstancePlugin() { stop(); }

std::optional<int> SingleInstancePlugin::start(AppHandle const& app, Json const&)
{
    if (m_socket_path.empty()) {
        auto path = default_instance_socket(app.context().identifier);
        if (!path) {
            std::fprintf(stderr, "single instance: no private folder for the instance socket; running alone\n");
            return std::nullopt;
        }
        m_socket_path = *path;
    }
    auto const address = address_of(m_socket_path);
    if (!address) {
        std::fprintf(stderr, "single instance: the socket path is too long; running alone\n");
        return std::nullopt;
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        if (int const peer = connect_to(*address); peer >= 0) {
            Json message{{"args", app.launch_args()}, {"cwd", std::filesystem::current_path().string()}};
            send_all(peer, message.dump(-1, ' ', false, Json::error_handler_t::replace));
            ::close(peer);
            return 0;
        }
        // Nobody answers: a socket left by an instance that died, or none at all.
        ::unlink(m_socket_path.c_str());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr const*>(&*address), sizeof(*address)) == 0 &&
            ::listen(m_listener, 8) == 0)
            break;
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
    }
    if (m_listener < 0) {
        std::fprintf(stderr, "single instance: cannot listen on the instance socket; running alone\n");
        return std::nullopt;
    }
    m_listening_path_owned = true;
    ::chmod(m_socket_path.c_str(), 0600);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        stop();
        return std::nullopt;
    }
    m_thread = std::thread([this, app] { serve(app); });
    return std::nullopt;
}

void SingleInstancePlugin::serve(AppHandle app)
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        int const peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        timeval limit{1, 0};   // a peer that connects and says nothing must not stall the next launch
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        auto const data = same_user(peer) ? receive_all(peer) : std::nullopt;
        ::close(peer);
        if (!data)
            continue;
        auto const message = Json::parse(*data, nullptr, false);
        if (!message.is_object() || !message.contains("args") || !message["args"].is_array())
            continue;
        std::vector<std::string> args;
        for (auto const& arg : message["args"])
            if (arg.is_string())
                args.push_back(arg.get<std::string>());
        auto cwd = message.contains("cwd") && message["cwd"].is_string() ? message["cwd"].get<std::string>() : "";
        app.run_on_main_thread([callback = m_callback, app, args = std::move(args), cwd = std::move(cwd)] {
            if (callback)
                callback(app, args, cwd);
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
    for (int* fd : {&m_listener, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!m_socket_path.empty() && m_listening_path_owned)
        ::unlink(m_socket_path.c_str());
    m_listening_path_owned = false;
}

}  // namespace tovi::framework::plugins
