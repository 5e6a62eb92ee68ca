#pragma once
// Single instance on the simulated desktop. Places are names held by this object, so every app a
// test builds on the desktop meets the others here: a "later launch" is a second app in the same
// test, and a launch's answer comes when the first app's main thread gives it. Not modelled:
// passing a claim on (pass_on answers false), peers of another user, a sender that goes silent.

#include "base/error.h"
#include "os/instance_transport.h"

namespace tovi::sim {

class InstanceTransport final : public os::InstanceTransport {
public:
    // Default places are "<root>/<identifier>.instance".
    explicit InstanceTransport(std::filesystem::path root);

    std::optional<std::filesystem::path> default_place(std::string_view identifier) override;
    os::ClaimAttempt claim(std::filesystem::path const& place) override;
    std::unique_ptr<os::InstanceLink> connect(std::filesystem::path const& place) override;
    std::unique_ptr<os::InstanceClaim> inherited_claim() override { return nullptr; }

    // The next claim fails with `why`, as when the system has no place for it.
    void fail_next_claim(tovi::Error why);

    struct Places;

private:
    std::filesystem::path m_root;
    std::shared_ptr<Places> m_places;  // shared with the claims and links, which may outlive this
};

}  // namespace tovi::sim
