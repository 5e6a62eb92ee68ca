#include "dictation_fixture.h"

#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "lib/login_prompt.h"
#include "lib/settings_commands.h"

#include <cmath>
#include <thread>

namespace tovi::test {

dictation::StartPipeline PipelineDouble::starter()
{
    return [this](dictation::PipelineInput input) -> std::expected<void, Error> {
        std::lock_guard lock(m_mutex);
        if (m_refusal)
            return std::unexpected(*m_refusal);
        m_inputs.push_back(std::move(input));
        return {};
    };
}

std::vector<dictation::PipelineInput> PipelineDouble::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_inputs;
}

void ScriptedFocus::start_selection_probe(std::optional<std::string> fallback_text)
{
    ++probes;
    fallback_seen = fallback_text;
    if (!finishes)
        return;
    set_probed_editability(editability);
    store_selected_text(selection ? selection : fallback_text);
    m_done = true;
}

namespace {

ShellOptions shell_options(Clock& clock) { return {.arguments = {"/usr/bin/tovi"}, .start = false, .clock = &clock}; }

std::vector<float> speech(std::size_t frames)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    return samples;
}

}  // namespace

DictationFixture::DictationFixture(DictationOptions options) : shell(shell_options(clock))
{
    hook::reset_hook_globals();
    hook::reset_hotkey_globals();
    LOGIN_PROMPT_SHOWING = false;
    if (options.microphone) {
        mic = shell.audio.add_input_device();
        mic->set_source(speech(48000 * 60));
    }
    target = &desk.launch_focused(sim::edit_box());
    if (options.signed_in)
        **state().sid.lock() = "session";
    auto& seams = shell.dictation().seams();
    seams.focus = focus;
    seams.start_pipeline = pipeline.starter();
    if (!options.start)
        return;
    shell.start();
    for (auto const* event :
         {"hotkey-state", "recording-started", "recording-stopped", "recording-error", "recording-cancelled",
          "recording-discarded", "audio-duration-info", "hotkey-hook-status"})
        shell.page("main").listen(event, [](auto const&) {});
    // The start-up's audio pre-warm, and the re-initialisation the device watcher asks for when it
    // first sees the microphone, wait on the clock in the recorder thread.
    advance_until(
        [&] {
            bool const reinit_asked = log.logged("triggering recorder reinit");
            return log.logged("Audio pre-warm") &&
                   (!reinit_asked || log.logged("[RecorderThread] Reinit complete") || log.logged("Reinit failed"));
        },
        "audio pre-warm");
    wait_until([&] { return desk.keyboard_hook().installed() && desk.keyboard_hook().await_message_loop(); },
               "hook installed");
    wait_for_log("[HookWindows] Event handler thread started");
}

DictationFixture::~DictationFixture()
{
    shell.finish();
    hook::reset_hook_globals();
}

bool DictationFixture::wait_until(std::function<bool()> const& done, std::string_view what)
{
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "timed out waiting for " << what;
            return false;
        }
        shell.host().wait_and_run(std::chrono::milliseconds(2));
    }
    shell.run();
    return true;
}

bool DictationFixture::advance_until(std::function<bool()> const& done, std::string_view what)
{
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "timed out waiting for " << what;
            return false;
        }
        clock.advance(std::chrono::milliseconds(10));
        shell.host().wait_and_run(std::chrono::milliseconds(1));
    }
    shell.run();
    return true;
}

bool DictationFixture::use_real_pipeline(std::string const& base_url)
{
    if (!set_api_base_url(state(), base_url))
        return false;
    auto& program = shell.dictation();
    program.seams().start_pipeline = [&program](dictation::PipelineInput input) {
        return program.spawn_pipeline_task(std::move(input));
    };
    focus->editability = dictation::Editability::Assumed;
    return true;
}

void DictationFixture::speak(std::chrono::milliseconds length)
{
    mic->deliver(static_cast<std::size_t>(48 * length.count()));
}

void DictationFixture::with_clock_running(std::function<void()> const& work) { with_clock_moving(clock, work); }

framework::OrderedJson DictationFixture::invoke(std::string const& label, std::string const& command,
                                                framework::Json args)
{
    framework::OrderedJson answer;
    with_clock_running([&] { answer = shell.invoke(label, command, std::move(args)); });
    return answer;
}

void DictationFixture::dictate(std::chrono::milliseconds held, std::chrono::milliseconds spoken, std::uint32_t vk)
{
    auto const ups = log.lines_containing("[HookWindows] HotkeyUp:").size();
    press(vk);
    if (!wait_until([&] { return recording(); }, "the recording"))
        return;
    speak(spoken);
    clock.advance(held);
    release(vk);
    wait_until([&] { return log.lines_containing("[HookWindows] HotkeyUp:").size() > ups; }, "the release");
}

}  // namespace tovi::test
