#pragma once
// The real program's start-up on the headless host and the simulated audio engine, for tests of the
// shell. The test thread is the main thread; run() pumps queued window work. The fixture ends the
// app (the exit event) when it goes away.

#include "base/executor.h"
#include "framework/app.h"
#include "framework/headless/headless_host.h"
#include "lib/app_state.h"
#include "lib/startup.h"
#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"
#include "os/sim/audio_sessions.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace tovi::testing {

// Small recording stand-ins for the desktop's start-at-login, URL-scheme and opener services.
struct FakeStartAtLogin final : os::StartAtLogin {
    bool enabled = false;
    std::vector<std::string> calls;
    std::expected<bool, Error> is_enabled() override { return enabled; }
    std::expected<void, Error> enable(std::vector<std::string> const& arguments) override;
    std::expected<void, Error> disable() override;
};

struct FakeUrlSchemes final : os::UrlSchemes {
    std::set<std::string, std::less<>> registered;
    std::optional<std::string> refuse;   // a scheme whose registration fails
    std::expected<void, Error> register_scheme(std::string_view scheme) override;
    bool is_registered(std::string_view scheme) override { return registered.contains(scheme); }
};

struct FakeShell final : os::Shell {
    std::vector<std::string> opened;
    std::expected<void, Error> open_url(std::string_view url) override;
    std::expected<void, Error> open_folder(std::filesystem::path const& folder) override;
};

class TempFolders final : public os::KnownFolders {
public:
    TempFolders();
    ~TempFolders() override;
    std::optional<std::filesystem::path> folder(os::KnownFolder which) const override;
    std::optional<std::filesystem::path> executable_path() const override { return m_root / "bin" / "tovi"; }
    std::optional<std::filesystem::path> working_directory() const override { return m_root; }
    std::filesystem::path const& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

struct ShellOptions {
    std::vector<std::string> arguments = {"/usr/bin/tovi"};
    bool start = true;   // run setup (the ready event) in the constructor
};

class ShellFixture {
public:
    explicit ShellFixture(ShellOptions options = {});
    ~ShellFixture();

    framework::AppHandle app() const { return m_app->handle(); }
    AppState& state() const { return app_state(app()); }
    framework::Window window(std::string_view label) const { return *app().get_window(label); }
    framework::WindowState window_state(std::string_view label) const { return *window(label).state(); }
    framework::headless::Page& page(std::string const& label) const { return m_host->page(label); }
    framework::headless::HeadlessHost& host() const { return *m_host; }
    void start();
    // The exit event, as when the loop ends.
    void finish();
    void run() const { m_host->run_until_idle(); }
    // Events the page of `label` received, by name.
    std::vector<framework::OrderedJson> received(std::string const& label, std::string const& event) const;
    // Invokes a command from the page of `label` and answers its envelope.
    framework::OrderedJson invoke(std::string const& label, std::string const& command,
                                  framework::Json args = framework::Json::object());

    log::testing::LogCapture log;
    TempFolders folders;
    os::sim::AudioEngine audio;
    os::sim::AudioSessions sessions;
    FakeStartAtLogin start_at_login;
    FakeUrlSchemes url_schemes;
    FakeShell shell;

private:
    Executor m_executor{system_clock(), 2};
    framework::headless::HeadlessHost* m_host = nullptr;
    std::optional<framework::App> m_app;
    bool m_started = false;
};

}  // namespace tovi::testing
