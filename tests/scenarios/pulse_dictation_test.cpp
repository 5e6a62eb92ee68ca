// One dictation with the real recorder on a PulseAudio daemon (scripts/test-services.sh
// start_pulseaudio): the virtual microphone speaks while the trigger is held on the simulated
// desktop, and the pipeline receives a non-silent Ogg Opus recording of the right length.

#include "dictation/dictation.h"
#include "lib/testing/pulse_dictation.h"

#include <gtest/gtest.h>
#include <opusfile.h>

#include <cmath>
#include <mutex>

namespace tovi::test {
namespace {

TEST(PulseDictation, HeldTriggerRecordsTheSpeakingMicrophone)
{
    if (!PulseDictation::available())
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test.sh";
    PulseDictation f("Tovi session tests");
    ASSERT_TRUE(f.clip_made());
    auto& shell = f.shell;
    **shell.state().sid.lock() = "session";
    std::mutex mutex;
    std::vector<dictation::PipelineInput> inputs;
    shell.dictation().seams().start_pipeline = [&](dictation::PipelineInput input) -> std::expected<void, Error> {
        std::lock_guard lock(mutex);
        inputs.push_back(std::move(input));
        return {};
    };
    f.desk.launch_focused(sim::edit_box());
    ASSERT_TRUE(f.start());

    auto const held = f.speak_while_held();
    ASSERT_TRUE(held);
    ASSERT_TRUE(f.wait([&] {
        std::lock_guard lock(mutex);
        return !inputs.empty();
    }));

    auto const recording = inputs.front().recording;
    EXPECT_GE(static_cast<std::int64_t>(recording->pcm_duration_ms), f.clip_length().count());
    EXPECT_LE(static_cast<std::int64_t>(recording->pcm_duration_ms), held->count() + 200);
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
}

}  // namespace
}  // namespace tovi::test
