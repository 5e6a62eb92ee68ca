#pragma once
// One instance per user. The first instance claims (instance_claim.h) and serves later launches on
// a thread of its own: each one's arguments and working directory reach the callback on the main
// thread, and the launch is answered "ok" only after that, so it ends with exit code 0 once the
// first instance has taken it and non-zero when it did not. A later launch ends before its setup
// runs. The transport (os/instance_transport.h) hears only launches of the same user.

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

    // Claims when the plugin starts, at `place` (empty: the transport's default place for the
    // context's identifier).
    SingleInstancePlugin(Callback callback, os::InstanceTransport& transport, std::filesystem::path place = {});
    // The claim was made before the application was built (a second launch then never builds it).
    SingleInstancePlugin(Callback callback, FirstInstance first);
    ~SingleInstancePlugin() override;

    std::string_view name() const override { return "single-instance"; }
    std::optional<int> start(AppHandle const& app, Json const& config) override;
    void stop() override;

private:
    void serve(AppHandle const& app);

    Callback m_callback;
    os::InstanceTransport* m_transport = nullptr;
    std::filesystem::path m_place;
    std::optional<FirstInstance> m_first;  // none until claimed
    std::thread m_thread;
    bool m_stopped = false;  // main thread only
};

}  // namespace tovi::framework::plugins
