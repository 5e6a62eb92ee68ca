#pragma once
// One instance per user. The first instance listens on a per-user Unix socket; a later launch
// connects, hands over its arguments and working directory, and ends before its setup runs: with
// exit code 0 once the first instance has acknowledged the launch, non-zero when it did not. The
// first instance calls the callback with them on its main thread, then acknowledges.
//
// Only a peer of the same user is heard: the socket lives in a folder only the user can enter, and
// each connection's credentials are checked.

#include "framework/app.h"
#include "framework/plugins/instance_claim.h"

#include <filesystem>
#include <optional>
#include <thread>

namespace tovi::framework::plugins {

class SingleInstancePlugin final : public Plugin {
public:
    using Callback =
        std::function<void(AppHandle const&, std::vector<std::string> const& args, std::string const& cwd)>;

    // `socket_path`: where to meet; empty derives it from the context's identifier. The claim is
    // made when the plugin starts.
    explicit SingleInstancePlugin(Callback callback, std::filesystem::path socket_path = {});
    // The claim was made before the application was built (a second launch then never builds it).
    SingleInstancePlugin(Callback callback, InstanceClaim claim);
    ~SingleInstancePlugin() override;

    std::string_view name() const override { return "single-instance"; }
    std::optional<int> start(AppHandle const& app, Json const& config) override;
    void stop() override;

    std::filesystem::path const& socket_path() const { return m_socket_path; }

private:
    void serve(AppHandle app);

    Callback m_callback;
    std::filesystem::path m_socket_path;
    std::optional<InstanceClaim> m_claim;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace tovi::framework::plugins
