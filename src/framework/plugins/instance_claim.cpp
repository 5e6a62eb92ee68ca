#include "framework/plugins/instance_claim.h"

#include "framework/json.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace tovi::framework::plugins {

namespace {

// How long a launch waits for a first instance that holds the lock but does not listen yet, and
// for its acknowledgement (its main thread takes the launch, which a busy moment may delay).
constexpr auto listen_wait = std::chrono::seconds(5);
constexpr int acknowledge_wait_ms = 10'000;
constexpr char const* passed_claim_variable = "TOVI_INSTANCE_CLAIM";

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

int listen_on(sockaddr_un const& address, std::filesystem::path const& path)
{
    ::unlink(path.c_str());  // left by an instance that died: the lock says nobody uses it
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    ::chmod(path.c_str(), 0600);
    return fd;
}

bool send_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        auto const n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The first instance's answer, read to its end; none when it closed without one or took too long.
std::optional<std::string> read_answer(int fd)
{
    std::string answer;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(acknowledge_wait_ms);
    for (;;) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        int const polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char buffer[256];
        auto const n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return answer.empty() ? std::nullopt : std::optional{answer};
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > 4096)
            return std::nullopt;
    }
}

bool private_folder(std::filesystem::path const& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

HandedOver refused(std::string const& why)
{
    std::fprintf(stderr, "Another instance is running and did not take this launch: %s\n", why.c_str());
    return {1};
}

HandedOver hand_over(int peer, std::string const& message)
{
    bool const sent = send_all(peer, message) && ::shutdown(peer, SHUT_WR) == 0;
    auto const answer = sent ? read_answer(peer) : std::nullopt;
    ::close(peer);
    if (!answer)
        return refused(sent ? "it did not acknowledge the launch" : "the launch could not be sent");
    if (*answer == "ok")
        return {0};
    return refused(answer->starts_with("refused: ") ? answer->substr(9) : *answer);
}

}  // namespace

InstanceClaim::InstanceClaim(std::filesystem::path socket_path, int lock, int listener)
    : m_socket_path(std::move(socket_path)), m_lock(lock), m_listener(listener)
{
}

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : m_socket_path(std::move(other.m_socket_path)), m_lock(std::exchange(other.m_lock, -1)),
      m_listener(std::exchange(other.m_listener, -1))
{
}

InstanceClaim& InstanceClaim::operator=(InstanceClaim&& other) noexcept
{
    if (this != &other) {
        release();
        m_socket_path = std::move(other.m_socket_path);
        m_lock = std::exchange(other.m_lock, -1);
        m_listener = std::exchange(other.m_listener, -1);
    }
    return *this;
}

InstanceClaim::~InstanceClaim() { release(); }

void InstanceClaim::release()
{
    if (m_listener >= 0) {
        ::close(std::exchange(m_listener, -1));
        ::unlink(m_socket_path.c_str());
    }
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}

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

bool InstanceClaim::pass_across_exec()
{
    if (m_lock < 0 || m_listener < 0)
        return false;
    for (int fd : {m_lock, m_listener})
        if (::fcntl(fd, F_SETFD, 0) != 0)
            return false;
    auto const value = fmt::format("{} {} {}", m_lock, m_listener, m_socket_path.string());
    return ::setenv(passed_claim_variable, value.c_str(), 1) == 0;
}

std::optional<InstanceClaim> InstanceClaim::inherited()
{
    char const* passed = std::getenv(passed_claim_variable);
    if (!passed)
        return std::nullopt;
    std::string const value = passed;
    ::unsetenv(passed_claim_variable);  // not for the programs this one starts
    int lock = -1, listener = -1, used = 0;
    if (std::sscanf(value.c_str(), "%d %d %n", &lock, &listener, &used) < 2 || used <= 0)
        return std::nullopt;
    // Only descriptors that are what the launcher said: the locked file and a listening socket.
    struct stat lock_info {};
    int accepting = 0;
    socklen_t size = sizeof(accepting);
    if (::fstat(lock, &lock_info) != 0 || !S_ISREG(lock_info.st_mode) ||
        ::getsockopt(listener, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || !accepting)
        return std::nullopt;
    for (int fd : {lock, listener})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return InstanceClaim{value.substr(static_cast<std::size_t>(used)), lock, listener};
}

std::variant<InstanceClaim, HandedOver> claim_or_hand_over(std::filesystem::path const& socket_path,
                                                           std::vector<std::string> const& args, std::string const& cwd)
{
    auto const address = address_of(socket_path);
    if (!address) {
        std::fprintf(stderr, "single instance: the socket path is too long; running alone\n");
        return InstanceClaim{};
    }
    auto const lock_path = socket_path.string() + ".lock";
    auto const deadline = std::chrono::steady_clock::now() + listen_wait;
    for (;;) {
        int const lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) {
            std::fprintf(stderr, "single instance: cannot open the lock file (%s); running alone\n",
                         std::strerror(errno));
            return InstanceClaim{};
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            int const listener = listen_on(*address, socket_path);
            if (listener < 0)
                std::fprintf(stderr, "single instance: cannot listen on the instance socket; running alone\n");
            return InstanceClaim{socket_path, lock, listener};
        }
        ::close(lock);

        // Another process holds the claim: hand the launch to it once it listens.
        if (int const peer = connect_to(*address); peer >= 0) {
            Json const message{{"args", args}, {"cwd", cwd}};
            auto const text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
            if (text.size() > launch_message_limit) {
                ::close(peer);
                return refused(fmt::format("its arguments take {} bytes, over the limit of {} bytes (1 MiB)",
                                           text.size(), launch_message_limit));
            }
            return hand_over(peer, text);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return refused("it does not listen on its socket");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tovi::framework::plugins
