#pragma once
// The single-instance transport on Windows. The place is a named pipe's path,
// "\\.\pipe\<identifier>-<user's SID>". The first instance holds a named mutex of the same name in
// its session's namespace for its whole life, which makes the claim atomic, and listens on the pipe
// in message mode: a launch's message is one pipe message, the answer another. Only the user is
// heard and answered: the mutex and the pipe admit the user's SID alone, remote clients are
// refused, and a launch talks only to a pipe the user owns.
// Not done: passing a claim to the program that takes this process's place (pass_on answers false).

#include "os/instance_transport.h"

namespace tovi::os::win32 {

class InstanceTransport final : public os::InstanceTransport {
public:
    std::optional<std::filesystem::path> default_place(std::string_view identifier) override;
    ClaimAttempt claim(std::filesystem::path const& place) override;
    std::unique_ptr<InstanceLink> connect(std::filesystem::path const& place) override;
    std::unique_ptr<os::InstanceClaim> inherited_claim() override { return nullptr; }
};

}  // namespace tovi::os::win32
