#include "lib/settings_commands.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tovi {
namespace {

namespace fs = std::filesystem;

TEST(SettingsCommands, OpusBitrateAcceptsOnlyItsRange)
{
    sim::AudioEngine engine;
    AppState state(engine);
    struct Case {
        std::int32_t bitrate;
        std::string error;
    };
    Case const cases[] = {
        {-1, "Invalid bitrate: -1. Must be between 6000 and 510000 bps"},
        {5999, "Invalid bitrate: 5999. Must be between 6000 and 510000 bps"},
        {510001, "Invalid bitrate: 510001. Must be between 6000 and 510000 bps"},
        {6000, ""},
        {510000, ""},
    };
    for (auto const& c : cases) {
        auto const result = set_opus_bitrate(state, c.bitrate);
        EXPECT_EQ(result ? "" : result.error(), c.error);
        if (result) {
            EXPECT_EQ(get_opus_bitrate(state), static_cast<std::uint32_t>(c.bitrate));
        }
    }
}

TEST(SettingsCommands, AudioFormatByNameInAnyCase)
{
    struct Case {
        std::string format, answer, error;
    };
    Case const cases[] = {
        {"OGG", "ogg", ""},
        {"Opus", "ogg", ""},
        {"ogg/opus", "ogg", ""},
        {"WAV", "wav", ""},
        {"mp3", "ogg", "Invalid audio format: mp3. Valid values: ogg, wav"},
        {" wav", "ogg", "Invalid audio format:  wav. Valid values: ogg, wav"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.format);
        sim::AudioEngine engine;
        AppState state(engine);
        auto const result = set_audio_format(state, c.format);
        EXPECT_EQ(result ? "" : result.error(), c.error);
        EXPECT_EQ(get_audio_format(state), c.answer);
    }
}

TEST(SettingsCommands, ApiBaseUrlLosesTrailingSlashesAndMustBeSafeForTheCookie)
{
    struct Case {
        std::string url;
        bool accepted;
        std::string stored;
    };
    Case const cases[] = {
        {"https://voice.example.com///", true, "https://voice.example.com"},
        {"HTTPS://voice.example.com/api", true, "HTTPS://voice.example.com/api"},
        {"http://127.0.0.1:8080/", true, "http://127.0.0.1:8080"},
        {"http://localhost:3000", true, "http://localhost:3000"},
        {"http://[::1]:3000", true, "http://[::1]:3000"},
        {"http://voice.example.com", false, ""},
        {"http://127.0.0.1.evil.example", false, ""},
        {"http://localhost@evil.example", false, ""},
        {"https://user:secret@voice.example.com", false, ""},
        {"ftp://voice.example.com", false, ""},
        {"/", false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        log::test::LogCapture log;
        sim::AudioEngine engine;
        AppState state(engine);
        auto const result = set_api_base_url(state, c.url);
        EXPECT_EQ(result.has_value(), c.accepted);
        EXPECT_EQ(get_api_base_url_cmd(state), c.accepted ? c.stored : std::string(default_api_base_url));
        auto const logged = log.lines_containing("[App] API base URL set to: ");
        if (c.accepted) {
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_TRUE(logged[0].ends_with("[App] API base URL set to: " + c.stored)) << logged[0];
        }
    }
}

TEST(SettingsCommands, ApiBaseUrlNeverCarriesACredentialIntoTheLogOrTheAnswer)
{
    log::test::LogCapture log;
    sim::AudioEngine engine;
    AppState state(engine);
    for (auto const* url :
         {"http://user:secret@voice.example.com", "https://user:secret@voice.example.com/?key=secret"}) {
        SCOPED_TRACE(url);
        auto const result = set_api_base_url(state, url);
        if (!result) {
            EXPECT_EQ(result.error().find("secret"), std::string::npos) << result.error();
        }
    }
    EXPECT_TRUE(log.never_logged("secret"));
}

TEST(SettingsCommands, PoisonedFieldAnswersTheLockErrorAndStaysUnchanged)
{
    sim::AudioEngine engine;
    AppState state(engine);
    state.mute_other_audio.poison();
    EXPECT_EQ(set_mute_other_audio(state, false).error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(get_mute_other_audio(state).error(), "poisoned lock: another task failed inside");
    state.mute_other_audio.clear_poison();
    EXPECT_EQ(get_mute_other_audio(state), true);
}

TEST(SettingsCommands, DebugModeGoesToStandardOutputNotTheLog)
{
    log::test::LogCapture log;
    sim::AudioEngine engine;
    AppState state(engine);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(set_debug_mode(state, true));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[App] Debug mode: true\n");
    EXPECT_FALSE(log.logged("Debug mode"));
    EXPECT_EQ(get_debug_mode(state), true);
}

TEST(IsLoggedIn, NeedsANonEmptySessionId)
{
    sim::AudioEngine engine;
    AppState state(engine);
    EXPECT_FALSE(is_logged_in(state));
    **state.sid.lock() = "";
    EXPECT_FALSE(is_logged_in(state));
    **state.sid.lock() = "s";
    EXPECT_TRUE(is_logged_in(state));
    state.sid.poison();
    EXPECT_FALSE(is_logged_in(state));
}

class FixedFolders final : public os::KnownFolders {
public:
    explicit FixedFolders(std::optional<fs::path> app_data) : m_app_data(std::move(app_data)) {}
    std::optional<fs::path> folder(os::KnownFolder which) const override
    {
        return which == os::KnownFolder::LocalAppData ? m_app_data : std::nullopt;
    }
    std::optional<fs::path> working_directory() const override { return std::nullopt; }

private:
    std::optional<fs::path> m_app_data;
};

TEST(MarkUpdatePending, WritesAnEmptyMarkerInTheExistingAppFolder)
{
    log::test::LogCapture log;
    auto const root = fs::path(::testing::TempDir()) / fmt::format("tovi-marker-{}", ::getpid());
    fs::remove_all(root);
    fs::create_directories(root);

    auto const missing = mark_update_pending(FixedFolders(root));
    EXPECT_EQ(missing.error(), "Failed to write marker: No such file or directory");

    fs::create_directories(root / "com.tovi.app");
    std::ofstream(root / "com.tovi.app" / ".update-pending") << "stale";
    ASSERT_TRUE(mark_update_pending(FixedFolders(root)));
    EXPECT_EQ(fs::file_size(root / "com.tovi.app" / ".update-pending"), 0u);

    EXPECT_TRUE(mark_update_pending(FixedFolders(std::nullopt)));
    fs::remove_all(root);
}

}  // namespace
}  // namespace tovi
