#pragma once
// Whole dictations on the simulated desktop and the headless framework: the real start-up with a
// microphone that speaks on demand, a signed-in user, a scripted focus side and a double of the
// pipeline (or the real one, against a fake service). The desktop and the program share a
// ManualClock that the test moves.

#include "dictation/dictation.h"
#include "lib/testing/shell_fixture.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovi::test {

// Records what it was given; may refuse to start.
class PipelineDouble {
public:
    dictation::StartPipeline starter();
    std::vector<dictation::PipelineInput> inputs() const;
    void refuse(std::optional<Error> error) { m_refusal = std::move(error); }

private:
    mutable std::mutex m_mutex;
    std::vector<dictation::PipelineInput> m_inputs;
    std::optional<Error> m_refusal;
};

// The selection probe as the test scripts it.
class ScriptedFocus final : public dictation::StandInFocus {
public:
    void record_foreground_window() override { ++snapshots; }
    void start_selection_probe(std::optional<std::string> fallback_text) override;

    std::optional<std::string> selection;  // what the probe finds; the fallback when none
    dictation::Editability editability = dictation::Editability::Assumed;
    bool finishes = true;
    std::optional<std::string> fallback_seen;
    std::atomic<int> snapshots{0}, probes{0};
};

struct DictationOptions {
    bool signed_in = true;
    bool microphone = true;
    bool start = true;
};

class DictationFixture {
public:
    explicit DictationFixture(DictationOptions options = {});
    ~DictationFixture();

    ManualClock clock;
    ShellFixture shell;
    sim::Desktop& desk = shell.desktop;
    log::test::LogCapture& log = shell.log;
    std::shared_ptr<sim::InputDevice> mic;
    std::shared_ptr<ScriptedFocus> focus = std::make_shared<ScriptedFocus>();
    PipelineDouble pipeline;
    sim::App* target = nullptr;

    AppState& state() { return shell.state(); }
    // Pumps the main thread until `done` holds; fails after a 5 s watchdog.
    bool wait_until(std::function<bool()> const& done, std::string_view what);
    // As wait_until, moving the clock 10 ms at a time while waiting (the recorder's stop waits
    // for the tail of the audio on the clock).
    bool advance_until(std::function<bool()> const& done, std::string_view what);
    bool wait_for_log(std::string_view fragment)
    {
        return wait_until([&] { return log.logged(fragment); }, fragment);
    }
    bool recording() { return is_recorder_recording(state()); }
    // Runs `work` on this (the main) thread while another thread moves the clock, for commands that
    // wait on the clock on the main thread (the recorder's stop waits 50 ms for the tail of the audio).
    void with_clock_running(std::function<void()> const& work);
    framework::OrderedJson invoke(std::string const& label, std::string const& command,
                                  framework::Json args = framework::Json::object());
    // The microphone delivers this much speech now (the recorder must be running).
    void speak(std::chrono::milliseconds length);
    // The real pipeline in place of the double, against the service at `base_url`, into a target the
    // probe assumes editable.
    bool use_real_pipeline(std::string const& base_url);
    void press(std::uint32_t vk = os::vk::right_menu) { desk.input().key_down(vk); }
    void release(std::uint32_t vk = os::vk::right_menu) { desk.input().key_up(vk); }
    // Press, wait for the recording, speak and hold for `held`, release; waits until the release
    // has been handled (recognition started, or the tap held back).
    void dictate(std::chrono::milliseconds held, std::chrono::milliseconds spoken,
                 std::uint32_t vk = os::vk::right_menu);
    std::vector<framework::OrderedJson> main_events(std::string const& event) { return shell.received("main", event); }
    std::size_t pipelines() const { return pipeline.inputs().size(); }
};

}  // namespace tovi::test
