// What every os::AudioSessions does, on the backend this executable was built for: our own playback
// is a session on the default output, with our process id, and its mute reads back as set.

#include "os/contract/desktop_contract.h"

#include <algorithm>

namespace tovi::os::contract {
namespace {

class AudioSessionsContract : public Contract {
protected:
    std::shared_ptr<AudioEngine> audio_engine = make_audio_engine(scratch());
    std::shared_ptr<AudioSessions> audio_sessions = make_audio_sessions(scratch());
};

TEST_F(AudioSessionsContract, OurPlaybackIsASessionWhoseMuteReadsBack)
{
    TOVI_CONTRACT_NEEDS("an audio session for its own playback");
    auto output = audio_engine->open_default_output(48000, 1);
    ASSERT_TRUE(output) << output.error().text();
    std::vector<std::int16_t> const silence(4800);
    ASSERT_TRUE((*output)->play_to_end(silence));

    auto sessions = audio_sessions->default_render_sessions();
    ASSERT_TRUE(sessions) << "step " << int(sessions.error().step) << ": " << sessions.error().error.text();
    auto const own = audio_sessions->current_process_id();
    auto ours = std::ranges::find_if(*sessions, [&](auto const& session) { return session->process_id() == own; });
    ASSERT_NE(ours, sessions->end()) << "none of " << sessions->size() << " sessions is this process's";
    auto const id = (*ours)->instance_id();
    ASSERT_TRUE(id) << id.error().text();
    EXPECT_FALSE(id->empty());

    EXPECT_EQ((*ours)->is_muted(), false);
    ASSERT_TRUE((*ours)->set_muted(true));
    EXPECT_EQ((*ours)->is_muted(), true);
    ASSERT_TRUE((*ours)->set_muted(false));
    EXPECT_EQ((*ours)->is_muted(), false);
}

}  // namespace
}  // namespace tovi::os::contract
