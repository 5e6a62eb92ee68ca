#pragma once
// Who is the first instance, decided before anything heavy is built. The first instance holds a
// lock on "<socket>.lock" for its whole life and listens on the socket; the lock makes the claim
// atomic, so launches at the same moment end with exactly one first instance. A later launch
// connects, hands over its arguments and working directory, and waits for the first instance to
// acknowledge them: "ok" once the first instance has taken the launch, or "refused: <why>".
//
// The lock file stays when the first instance ends: removing it would let two launches lock two
// different files at once.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovi::framework::plugins {

// The most a launch may hand over: its arguments and working directory as JSON.
inline constexpr std::size_t launch_message_limit = 1024 * 1024;

// This process is the first instance: it owns the lock and the listening socket.
class InstanceClaim {
public:
    InstanceClaim() = default;
    InstanceClaim(std::filesystem::path socket_path, int lock, int listener);
    InstanceClaim(InstanceClaim&& other) noexcept;
    InstanceClaim& operator=(InstanceClaim&& other) noexcept;
    ~InstanceClaim();

    int listener() const { return m_listener; }
    std::filesystem::path const& socket_path() const { return m_socket_path; }
    // Stops listening and removes the socket; the lock goes last.
    void release();

    // Hands the claim to the program this process is about to become (exec): the descriptors
    // stay open across it and the environment names them. False when nothing can be passed.
    bool pass_across_exec();
    // The claim a launcher passed on, taken out of the environment; none if there is none.
    static std::optional<InstanceClaim> inherited();

private:
    std::filesystem::path m_socket_path;
    int m_lock = -1;
    int m_listener = -1;
};

// Another instance runs: this launch was handed to it (exit code 0) or not (non-zero, after a
// message on standard error saying why).
struct HandedOver {
    int exit_code = 0;
};

// "$XDG_RUNTIME_DIR/<identifier>.instance", or "<tmp>/<identifier>-<uid>/instance" in a folder
// created private to the user. None when no private place can be had.
std::optional<std::filesystem::path> default_instance_socket(std::string const& identifier);

// Claims the first instance at `socket_path`, or hands `args` and `cwd` to the one that holds it.
std::variant<InstanceClaim, HandedOver> claim_or_hand_over(std::filesystem::path const& socket_path,
                                                           std::vector<std::string> const& args,
                                                           std::string const& cwd);

}  // namespace tovi::framework::plugins
