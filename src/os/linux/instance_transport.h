#pragma once
// The single-instance transport on Linux. The place is a Unix socket path. The first instance
// holds a lock on "<socket>.lock" for its whole life and listens on the socket; the lock makes the
// claim atomic, so launches at the same moment end with exactly one first instance. The lock file
// stays when the first instance ends: removing it would let two launches lock two different files
// at once. Only a peer of the same user is heard: the socket lives in a folder only the user can
// enter, is 0600, and each connection's credentials are checked.
//
// A claim is passed across exec in the environment variable TOVI_INSTANCE_CLAIM ("<lock fd>
// <listener fd> <socket path>"); the program takes it only if the descriptors are what it says.

#include "os/instance_transport.h"

namespace tovi::os::lnx {

class InstanceTransport final : public os::InstanceTransport {
public:
    // "$XDG_RUNTIME_DIR/<identifier>.instance", or "<tmp>/<identifier>-<uid>/instance" in a folder
    // created private to the user.
    std::optional<std::filesystem::path> default_place(std::string_view identifier) override;
    ClaimAttempt claim(std::filesystem::path const& place) override;
    std::unique_ptr<InstanceLink> connect(std::filesystem::path const& place) override;
    std::unique_ptr<os::InstanceClaim> inherited_claim() override;
};

}  // namespace tovi::os::lnx
