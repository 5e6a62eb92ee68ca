#include "lib/tests/shell_fixture.h"

#include "lib/shutdown.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

namespace tovi::testing {

namespace fs = std::filesystem;

std::expected<void, Error> FakeStartAtLogin::enable(std::vector<std::string> const& arguments)
{
    calls.push_back(fmt::format("enable {}", fmt::join(arguments, " ")));
    enabled = true;
    return {};
}

std::expected<void, Error> FakeStartAtLogin::disable()
{
    calls.push_back("disable");
    enabled = false;
    return {};
}

std::expected<void, Error> FakeUrlSchemes::register_scheme(std::string_view scheme)
{
    if (refuse == scheme)
        return std::unexpected(Error("registry refused"));
    registered.emplace(scheme);
    return {};
}

std::expected<void, Error> FakeShell::open_url(std::string_view url)
{
    opened.emplace_back(url);
    return {};
}

std::expected<void, Error> FakeShell::open_folder(fs::path const& folder)
{
    opened.push_back(folder.string());
    return {};
}

TempFolders::TempFolders()
{
    static std::atomic<int> next{0};
    m_root = fs::path(::testing::TempDir()) / fmt::format("tovi-shell-{}-{}", ::getpid(), next++);
    fs::remove_all(m_root);
    fs::create_directories(m_root / "appdata");
    fs::create_directories(m_root / "home");
}

TempFolders::~TempFolders() { fs::remove_all(m_root); }

std::optional<fs::path> TempFolders::folder(os::KnownFolder which) const
{
    switch (which) {
    case os::KnownFolder::LocalAppData: return m_root / "appdata";
    case os::KnownFolder::Profile: return m_root / "home";
    case os::KnownFolder::Temp: return m_root;
    }
    return std::nullopt;
}

ShellFixture::ShellFixture(ShellOptions options)
{
    auto host = std::make_unique<framework::headless::HeadlessHost>();
    m_host = host.get();
    auto built = build_app(ProgramParts{
        .host = std::move(host),
        .platform = {audio, sessions, folders, system_clock(), m_executor},
        .shell = shell,
        .start_at_login = start_at_login,
        .url_schemes = url_schemes,
        .arguments = std::move(options.arguments),
        .instance_socket = folders.root() / "instance.sock",
    });
    if (!built) {
        ADD_FAILURE() << built.error().text();
        return;
    }
    m_app.emplace(std::move(*built));
    if (options.start)
        start();
}

void ShellFixture::start()
{
    auto const code = m_app->start(on_run_event);
    EXPECT_FALSE(code.has_value()) << "the app ended at start";
    m_started = true;
    run();
    for (auto const* label : {"main", "toast", "result", "login-prompt", "feature-tip", "onboarding"})
        for (auto const* event : {"toast-status", "result-show", "result-hide", "login-prompt-shown",
                                  "feature-tip-shown", "mic-selected", "check-for-updates", "open-feedback",
                                  "open-homepage", "open-settings", "deep-link://new-url"})
            page(label).listen(event, [](auto const&) {});
}

void ShellFixture::finish()
{
    if (m_app && m_started)
        m_app->finish();
    m_started = false;
}

ShellFixture::~ShellFixture() { finish(); }

std::vector<framework::OrderedJson> ShellFixture::received(std::string const& label, std::string const& event) const
{
    std::vector<framework::OrderedJson> payloads;
    for (auto const& received : m_host->page(label).received())
        if (received.event == event)
            payloads.push_back(received.message.value("payload", framework::OrderedJson()));
    return payloads;
}

framework::OrderedJson ShellFixture::invoke(std::string const& label, std::string const& command, framework::Json args)
{
    auto reply = page(label).invoke_later(command, std::move(args));
    for (int attempt = 0; attempt < 200; ++attempt) {
        run();
        if (auto envelope = page(label).answer(reply))
            return *envelope;
        m_host->wait_and_run(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << command << " was never answered";
    return nullptr;
}

}  // namespace tovi::testing
