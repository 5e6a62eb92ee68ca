#pragma once
// For tests with the PulseAudio daemon that scripts/test-services.sh starts: whatever is played
// into the sink "voice" is what the source "mic" records. The tests speak a sentence into a file
// with espeak-ng and play it with paplay, each run as a program without a shell.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace tovi::os::lnx::testing {

// Starts a program with fixed arguments; answers its process id, or -1.
inline pid_t spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Runs a program to its end; answers its exit code, or -1.
inline int run(std::vector<std::string> arguments)
{
    auto const pid = spawn(std::move(arguments));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The test sentence, spoken into a WAV file as espeak-ng writes it: 16-bit mono samples at
// 22,050 Hz after a 44-byte header.
class SpokenClip {
public:
    explicit SpokenClip(std::filesystem::path file)
        : m_file(std::move(file)),
          m_made(run({"espeak-ng", "-w", m_file.string(), "Hello world, this is a dictation test."}) == 0)
    {
    }

    bool made() const { return m_made; }
    std::filesystem::path const& path() const { return m_file; }
    // Plays the clip into the microphone; paplay returns once it has been played.
    bool play() const { return run({"paplay", "-d", "voice", m_file.string()}) == 0; }

    std::size_t samples_at(std::uint32_t rate) const
    {
        std::error_code ignored;
        auto const bytes = std::filesystem::file_size(m_file, ignored);
        if (ignored || bytes < header_bytes)
            return 0;
        return static_cast<std::size_t>((bytes - header_bytes) / 2 * rate / spoken_rate);
    }
    std::chrono::milliseconds length() const { return std::chrono::milliseconds(samples_at(1000)); }

private:
    static constexpr std::uint32_t spoken_rate = 22050;
    static constexpr std::uintmax_t header_bytes = 44;

    std::filesystem::path m_file;
    bool m_made = false;
};

}  // namespace tovi::os::lnx::testing
