#include "lib/testing/pulse_dictation.h"

#include "lib/app_state.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t clip_rate = 22050;
constexpr std::size_t wav_header_bytes = 44;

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

}  // namespace

bool PulseDictation::available() { return std::getenv("PULSE_SERVER") != nullptr; }

PulseDictation::PulseDictation(std::string const& client_name)
    : services(desk, client_name), shell({.start = false, .services = &services}),
      m_folder(fs::temp_directory_path() / ("tovi-pulse-" + std::to_string(::getpid())))
{
    fs::create_directories(m_folder);
    m_clip = m_folder / "speech.wav";
    m_clip_made = run({"espeak-ng", "-w", m_clip.string(), "Hello world, this is a dictation test."}) == 0;
}

PulseDictation::~PulseDictation()
{
    shell.finish();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

bool PulseDictation::start()
{
    shell.start();
    return wait([&] { return shell.log.logged("Audio pre-warm") && desk.keyboard_hook().installed(); });
}

bool PulseDictation::wait(std::function<bool()> const& done)
{
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < limit)
        shell.host().wait_and_run(std::chrono::milliseconds(5));
    return done();
}

std::optional<std::chrono::milliseconds> PulseDictation::speak_while_held()
{
    auto const pressed = std::chrono::steady_clock::now();
    desk.input().key_down(os::vk::right_menu);
    if (!wait([&] { return is_recorder_recording(shell.state()); }))
        return std::nullopt;
    // paplay returns once the clip has been played.
    bool const played = run({"paplay", "-d", "voice", m_clip.string()}) == 0;
    desk.input().key_up(os::vk::right_menu);
    if (!played)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
}

std::size_t PulseDictation::clip_samples_at(std::uint32_t rate) const
{
    std::error_code ignored;
    auto const bytes = fs::file_size(m_clip, ignored);
    if (bytes < wav_header_bytes)
        return 0;
    return static_cast<std::size_t>((bytes - wav_header_bytes) / 2 * rate / clip_rate);
}

std::chrono::milliseconds PulseDictation::clip_length() const
{
    return std::chrono::milliseconds(clip_samples_at(1000));
}

}  // namespace tovi::test
