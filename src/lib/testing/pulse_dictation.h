#pragma once
// Whole dictations with the real recorder on the PulseAudio daemon that scripts/test-services.sh
// starts: the simulated desktop with PulseAudio's audio in place of its own devices, and a spoken
// clip that the virtual microphone plays while the trigger is held.

#include "lib/testing/shell_fixture.h"
#include "os/linux/audio_engine.h"
#include "os/linux/audio_sessions.h"
#include "os/linux/testing/speaking_microphone.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tovi::test {

// The simulated desktop with PulseAudio's audio in place of the simulated devices.
class DesktopWithPulse final : public os::Services {
public:
    DesktopWithPulse(sim::Desktop& desk, std::string const& client_name)
        : m_desk(desk), m_engine(client_name), m_sessions(client_name)
    {
    }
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
    os::FileSystem& file_system() override { return m_desk.file_system(); }
    os::Threads& threads() override { return m_desk.threads(); }
    os::Process& process() override { return m_desk.process(); }
    os::InstanceTransport& instance_transport() override { return m_desk.instance_transport(); }

private:
    sim::Desktop& m_desk;
    os::lnx::AudioEngine m_engine;
    os::lnx::AudioSessions m_sessions;
};

class PulseDictation {
public:
    // True when the tests run with a PulseAudio daemon of their own (PULSE_SERVER is set).
    static bool available();

    // Speaks the clip to a file; the program is not started yet, so a test can set its seams first.
    explicit PulseDictation(std::string const& client_name);
    ~PulseDictation();

    // Starts the program and waits until the recorder is warm and the keyboard hook installed.
    bool start();
    // Pumps the main thread until `done` holds; false after 20 s.
    bool wait(std::function<bool()> const& done);
    // Holds the trigger while the microphone plays the clip; how long it was held, or nothing when
    // the recording did not start or the clip could not be played.
    std::optional<std::chrono::milliseconds> speak_while_held();
    std::chrono::milliseconds clip_length() const { return m_clip.length(); }
    std::size_t clip_samples_at(std::uint32_t rate) const { return m_clip.samples_at(rate); }
    bool clip_made() const { return m_clip.made(); }

    sim::Desktop desk;
    DesktopWithPulse services;
    ShellFixture shell;

private:
    std::filesystem::path m_folder;
    os::lnx::testing::SpokenClip m_clip;
};

}  // namespace tovi::test
