#include "os/linux/instance_transport.h"

#include "os/linux/socket_claim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tovi::os::lnx {

namespace {

constexpr std::size_t answer_limit = 4096;

std::optional<sockaddr_un> address_of(std::filesystem::path const& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return address;
}

Descriptor listen_on(sockaddr_un const& address, std::filesystem::path const& path)
{
    ::unlink(path.c_str());  // left by an instance that died: the lock says nobody uses it
    Descriptor fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0 ||
        ::listen(fd.get(), 16) != 0)
        return {};
    ::chmod(path.c_str(), 0600);
    return fd;
}

bool private_folder(std::filesystem::path const& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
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

class SocketLink final : public InstanceLink {
public:
    explicit SocketLink(Descriptor peer) : m_peer(std::move(peer)) {}

    std::expected<std::string, Failure> exchange(std::string_view message, std::chrono::milliseconds wait) override
    {
        if (!send_all(m_peer.get(), message) || ::shutdown(m_peer.get(), SHUT_WR) != 0)
            return std::unexpected(Failure::NotSent);
        if (auto answer = read_answer(wait))
            return *answer;
        return std::unexpected(Failure::NoAnswer);
    }

private:
    // The answer, read to its end; none when the first instance closed without one or took too long.
    std::optional<std::string> read_answer(std::chrono::milliseconds wait)
    {
        std::string answer;
        auto const deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{m_peer.get(), POLLIN, 0};
            int const polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return std::nullopt;
            char buffer[256];
            auto const n = ::recv(m_peer.get(), buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return answer.empty() ? std::nullopt : std::optional{answer};
            answer.append(buffer, static_cast<std::size_t>(n));
            if (answer.size() > answer_limit)
                return std::nullopt;
        }
    }

    Descriptor m_peer;
};

}  // namespace

std::optional<std::filesystem::path> InstanceTransport::default_place(std::string_view identifier)
{
    auto const name = identifier.empty() ? std::string{"app"} : std::string(identifier);
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && private_folder(runtime))
        return std::filesystem::path{runtime} / (name + ".instance");

    auto const folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!private_folder(folder))
        return std::nullopt;
    return folder / "instance";
}

ClaimAttempt InstanceTransport::claim(std::filesystem::path const& place)
{
    auto const address = address_of(place);
    if (!address)
        return tovi::Error{"the socket path is too long"};
    auto const lock_path = place.string() + ".lock";
    Descriptor lock{::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (!lock)
        return tovi::Error{"cannot open the lock file (" + std::generic_category().message(errno) + ")"};
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return ClaimHeldElsewhere{};
    return std::make_unique<SocketClaim>(place, std::move(lock), listen_on(*address, place));
}

std::unique_ptr<InstanceLink> InstanceTransport::connect(std::filesystem::path const& place)
{
    auto const address = address_of(place);
    if (!address)
        return nullptr;
    Descriptor fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr const*>(&*address), sizeof(*address)) != 0)
        return nullptr;
    return std::make_unique<SocketLink>(std::move(fd));
}

std::unique_ptr<os::InstanceClaim> InstanceTransport::inherited_claim() { return SocketClaim::from_environment(); }

}  // namespace tovi::os::lnx
