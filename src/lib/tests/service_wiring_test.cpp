#include "lib/service_wiring.h"

#include "audio/playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tovi {
namespace {

std::shared_ptr<audio::RecordingResult const> finished_recording()
{
    audio::RecordingResult recording{.sample_rate = 48000, .channels = 2};
    recording.samples.resize(48000);
    for (std::size_t i = 0; i < recording.samples.size(); ++i)
        recording.samples[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    std::mt19937 random(5);
    recording.ogg_data.resize(300'000);
    for (auto& byte : recording.ogg_data)
        byte = static_cast<std::uint8_t>(random());
    recording.wav_size_estimate = 44 + 2 * 24000;
    return std::make_shared<audio::RecordingResult const>(std::move(recording));
}

std::string_view as_text(audio::Bytes const& bytes)
{
    return {reinterpret_cast<char const*>(bytes.data()), bytes.size()};
}

// The recording reaches the upload form as its own memory, not as a copy, and stays alive as long
// as the upload needs it, even when everybody else has let go of it.
TEST(AsrRecording, TheFormReadsTheRecordingsOwnBytes)
{
    auto recording = finished_recording();
    std::string const ogg_before(as_text(recording->ogg_data));
    auto const* const recorded_ogg = static_cast<void const*>(recording->ogg_data.data());
    auto const wav_expected = audio::encode_wav(*recording);
    ASSERT_TRUE(wav_expected);

    auto const input = dictation::asr_recording(recording);
    recording.reset();

    auto const ogg = api::build_asr_audio_part(api::AudioFormat::OggOpus, input);
    auto const ogg_form = api::asr_form(ogg, "selected");
    EXPECT_EQ(static_cast<void const*>(ogg_form.at(0).content.data()), recorded_ogg);
    EXPECT_TRUE(ogg_form.at(0).content.view() == ogg_before) << "the Ogg bytes changed on the way";

    auto const wav = api::build_asr_audio_part(api::AudioFormat::Wav, input);
    auto const wav_form = api::asr_form(wav, "selected");
    EXPECT_EQ(wav_form.at(0).content.data(), wav.bytes.data());
    EXPECT_TRUE(wav_form.at(0).content.view() == as_text(*wav_expected)) << "the WAV differs from the recording's";
}

}  // namespace
}  // namespace tovi
