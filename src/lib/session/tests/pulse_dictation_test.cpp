// One dictation with the real recorder on a PulseAudio daemon (scripts/test-services.sh
// start_pulseaudio): the virtual microphone speaks while the trigger is held on the simulated
// desktop, and the pipeline receives a non-silent Ogg Opus recording of the right length.

#include "lib/session/seams.h"
#include "lib/tests/shell_fixture.h"
#include "os/linux/audio_engine.h"
#include "os/linux/audio_sessions.h"

#include <gtest/gtest.h>
#include <opusfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace tovi::testing {
namespace {

namespace fs = std::filesystem;

int run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulated desktop with PulseAudio's audio in place of the simulated devices.
class DesktopWithPulse final : public os::Services {
public:
    explicit DesktopWithPulse(sim::Desktop& desk) : m_desk(desk) {}
    os::KeyboardHook& keyboard_hook() override { return m_desk.keyboard_hook(); }
    os::Input& input() override { return m_desk.input(); }
    os::WindowSystem& windows() override { return m_desk.windows(); }
    os::Display& display() override { return m_desk.display(); }
    os::UiAutomation& ui_automation() override { return m_desk.ui_automation(); }
    os::Clipboard& clipboard() override { return m_desk.clipboard(); }
    os::KnownFolders& known_folders() override { return m_desk.known_folders(); }
    os::Shell& shell() override { return m_desk.shell(); }
    os::StartAtLogin& start_at_login() override { return m_desk.start_at_login(); }
    os::UrlSchemes& url_schemes() override { return m_desk.url_schemes(); }
    os::InterfaceLanguage& interface_language() override { return m_desk.interface_language(); }
    os::AudioEngine& audio_engine() override { return m_engine; }
    os::AudioSessions& audio_sessions() override { return m_sessions; }

private:
    sim::Desktop& m_desk;
    os::lnx::AudioEngine m_engine{"Tovi session tests"};
    os::lnx::AudioSessions m_sessions{"Tovi session tests"};
};

TEST(PulseDictation, HeldTriggerRecordsTheSpeakingMicrophone)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test.sh";
    auto const folder = fs::temp_directory_path() / ("tovi-session-pulse-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto const clip = folder / "speech.wav";
    ASSERT_EQ(run({"espeak-ng", "-w", clip.string(), "Hello world, this is a dictation test."}), 0);

    sim::Desktop desk;
    DesktopWithPulse services(desk);
    ShellFixture shell({.start = false, .services = &services});
    **shell.state().sid.lock() = "session";
    std::mutex mutex;
    std::vector<session::PipelineInput> inputs;
    session::session_seams(shell.app()).start_pipeline = [&](session::PipelineInput input) -> std::expected<void, Error> {
        std::lock_guard lock(mutex);
        inputs.push_back(std::move(input));
        return {};
    };
    desk.launch_focused(sim::edit_box());
    shell.start();
    auto const wait = [&](std::function<bool()> const& done) {
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit)
            shell.host().wait_and_run(std::chrono::milliseconds(5));
        return done();
    };
    ASSERT_TRUE(wait([&] { return shell.log.logged("Audio pre-warm") && desk.keyboard_hook().installed(); }));

    auto const pressed = std::chrono::steady_clock::now();
    desk.input().key_down(os::vk::right_menu);
    ASSERT_TRUE(wait([&] { return is_recorder_recording(shell.state()); }));
    ASSERT_EQ(run({"paplay", "-d", "voice", clip.string()}), 0);   // returns once the clip has been played
    desk.input().key_up(os::vk::right_menu);
    auto const held_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
    ASSERT_TRUE(wait([&] { std::lock_guard lock(mutex); return !inputs.empty(); }));

    auto const recording = inputs.front().recording;
    std::error_code ignored;
    auto const clip_ms = static_cast<std::int64_t>((fs::file_size(clip, ignored) - 44) / 2 * 1000 / 22050);
    EXPECT_GE(static_cast<std::int64_t>(recording->pcm_duration_ms), clip_ms);
    EXPECT_LE(static_cast<std::int64_t>(recording->pcm_duration_ms), held_ms + 200);
    int error = 0;
    auto* file = op_open_memory(recording->ogg_data.data(), recording->ogg_data.size(), &error);
    ASSERT_NE(file, nullptr) << error;
    std::vector<float> decoded;
    float buffer[5760];
    for (int n; (n = op_read_float(file, buffer, 5760, nullptr)) > 0;)
        decoded.insert(decoded.end(), buffer, buffer + n);
    op_free(file);
    double sum = 0;
    for (float sample : decoded)
        sum += static_cast<double>(sample) * sample;
    EXPECT_GT(std::sqrt(sum / std::max<std::size_t>(decoded.size(), 1)), 0.01) << "the recording is silent";
    shell.finish();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tovi::testing
