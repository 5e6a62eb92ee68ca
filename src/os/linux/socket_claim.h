#pragma once
// The first instance's side of the Linux single-instance transport (instance_transport.h): the
// locked file, the listening socket, and the launches that come in on it.

#include "os/instance_transport.h"
#include "os/linux/descriptor.h"

namespace tovi::os::lnx {

class SocketClaim final : public os::InstanceClaim {
public:
    // `listener` may be empty: the claim is then held without listening.
    SocketClaim(std::filesystem::path socket_path, Descriptor lock, Descriptor listener);
    ~SocketClaim() override;

    std::filesystem::path const& place() const override { return m_socket_path; }
    bool listening() const override { return static_cast<bool>(m_listener); }
    std::unique_ptr<ForwardedLaunch> next_launch(std::size_t limit, std::chrono::milliseconds silence) override;
    void stop_serving() override;
    bool pass_on() override;

    // The claim passed in the environment, if its descriptors are what it says.
    static std::unique_ptr<SocketClaim> from_environment();

private:
    std::filesystem::path m_socket_path;
    Descriptor m_lock;
    Descriptor m_listener;
    Descriptor m_wake_reader, m_wake_writer;  // stop_serving() wakes next_launch() through this pipe
};

}  // namespace tovi::os::lnx
