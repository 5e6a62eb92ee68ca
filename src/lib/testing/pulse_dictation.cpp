#include "lib/testing/pulse_dictation.h"

#include "lib/app_state.h"

#include <unistd.h>

#include <cstdlib>

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

// A folder of this process's own for the spoken clip.
fs::path fresh_folder()
{
    auto folder = fs::temp_directory_path() / ("tovi-pulse-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

}  // namespace

bool PulseDictation::available() { return std::getenv("PULSE_SERVER") != nullptr; }

PulseDictation::PulseDictation(std::string const& client_name)
    : services(desk, client_name), shell({.start = false, .services = &services}), m_folder(fresh_folder()),
      m_clip(m_folder / "speech.wav")
{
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
    bool const played = m_clip.play();
    desk.input().key_up(os::vk::right_menu);
    if (!played)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
}

}  // namespace tovi::test
