#include "os/linux/socket_claim.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tovi::os::lnx {

namespace {

constexpr char const* passed_claim_variable = "TOVI_INSTANCE_CLAIM";

bool same_user(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// One accepted connection: its message is read whole when it is accepted.
class SocketLaunch final : public ForwardedLaunch {
public:
    SocketLaunch(Descriptor peer, std::size_t limit) : m_peer(std::move(peer)) { m_received = receive(limit); }

    Received received() const override { return m_received; }
    std::string const& message() const override { return m_message; }
    void answer(std::string_view text) override
    {
        [[maybe_unused]] auto const sent = ::send(m_peer.get(), text.data(), text.size(), MSG_NOSIGNAL);
    }

private:
    Received receive(std::size_t limit)
    {
        char buffer[4096];
        for (;;) {
            auto const n = ::recv(m_peer.get(), buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Received::Incomplete;  // a read error, or the sender's silence ran out
            if (n == 0)
                return Received::Complete;
            m_message.append(buffer, static_cast<std::size_t>(n));
            if (m_message.size() > limit)
                return Received::TooLarge;
        }
    }

    Descriptor m_peer;
    std::string m_message;
    Received m_received;
};

}  // namespace

SocketClaim::SocketClaim(std::filesystem::path socket_path, Descriptor lock, Descriptor listener)
    : m_socket_path(std::move(socket_path)), m_lock(std::move(lock)), m_listener(std::move(listener))
{
    int wake[2];
    if (m_listener && ::pipe2(wake, O_CLOEXEC) == 0) {
        m_wake_reader.reset(wake[0]);
        m_wake_writer.reset(wake[1]);
    }
}

SocketClaim::~SocketClaim()
{
    if (m_listener) {
        m_listener.reset();
        ::unlink(m_socket_path.c_str());
    }
    m_lock.reset();  // last: until here no other launch may take the place
}

std::unique_ptr<ForwardedLaunch> SocketClaim::next_launch(std::size_t limit, std::chrono::milliseconds silence)
{
    if (!m_listener || !m_wake_reader)
        return nullptr;
    for (;;) {
        pollfd fds[2] = {{m_listener.get(), POLLIN, 0}, {m_wake_reader.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return nullptr;
        }
        if (fds[1].revents != 0)
            return nullptr;  // the pipe is never drained: once woken, always woken
        Descriptor peer{::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC)};
        if (!peer)
            continue;
        // A peer that connects and says nothing must not stall the next launch.
        auto const micros = std::chrono::duration_cast<std::chrono::microseconds>(silence).count();
        timeval quiet{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
        ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof(quiet));
        if (!same_user(peer.get()))
            continue;
        return std::make_unique<SocketLaunch>(std::move(peer), limit);
    }
}

void SocketClaim::stop_serving()
{
    char const wake = 1;
    if (m_wake_writer) {
        [[maybe_unused]] auto const written = ::write(m_wake_writer.get(), &wake, 1);
    }
}

bool SocketClaim::pass_on()
{
    if (!m_lock || !m_listener)
        return false;
    for (int fd : {m_lock.get(), m_listener.get()})
        if (::fcntl(fd, F_SETFD, 0) != 0)
            return false;
    auto const value = fmt::format("{} {} {}", m_lock.get(), m_listener.get(), m_socket_path.string());
    return ::setenv(passed_claim_variable, value.c_str(), 1) == 0;
}

std::unique_ptr<SocketClaim> SocketClaim::from_environment()
{
    char const* passed = std::getenv(passed_claim_variable);
    if (!passed)
        return nullptr;
    std::string const value = passed;
    ::unsetenv(passed_claim_variable);  // not for the programs this one starts
    int lock = -1, listener = -1, used = 0;
    if (std::sscanf(value.c_str(), "%d %d %n", &lock, &listener, &used) < 2 || used <= 0)
        return nullptr;
    // Only descriptors that are what the launcher said: the locked file and a listening socket.
    struct stat lock_info {};
    int accepting = 0;
    socklen_t size = sizeof(accepting);
    if (::fstat(lock, &lock_info) != 0 || !S_ISREG(lock_info.st_mode) ||
        ::getsockopt(listener, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || !accepting)
        return nullptr;
    for (int fd : {lock, listener})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::make_unique<SocketClaim>(value.substr(static_cast<std::size_t>(used)), Descriptor{lock},
                                         Descriptor{listener});
}

}  // namespace tovi::os::lnx
