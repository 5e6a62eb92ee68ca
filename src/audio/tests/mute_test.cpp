#include "audio/mute.h"

#include "os/sim/audio_sessions.h"

#include <gtest/gtest.h>

namespace tovi::audio {
namespace {

struct Desk {
    sim::AudioSessions sessions{1};
    MutedSessions registry;

    void mute() { ASSERT_TRUE(mute_other_apps(sessions, registry)); }
    void unmute() { ASSERT_TRUE(unmute_other_apps(sessions, registry)); }
    bool muted(std::string const& id) { return sessions.muted(id).value_or(false); }
};

TEST(MuteOtherApps, RestoresExactlyWhatItMuted)
{
    Desk desk;
    desk.sessions.add({100, "music"});
    desk.sessions.add({1, "own playback"});
    desk.sessions.add({200, "muted by the user", true});
    desk.sessions.add({300, "no id", false, false, true});
    desk.sessions.add({0, "no pid", false, true});
    desk.mute();
    EXPECT_TRUE(desk.muted("music"));
    EXPECT_FALSE(desk.muted("own playback"));
    EXPECT_FALSE(desk.muted("no pid"));
    // NOTE: a session without a readable id is left alone; muted, it could never be restored.
    EXPECT_FALSE(desk.muted("no id"));

    desk.sessions.add({400, "started during the recording"});
    desk.unmute();
    EXPECT_FALSE(desk.muted("music"));
    EXPECT_TRUE(desk.muted("muted by the user"));
    EXPECT_FALSE(desk.muted("started during the recording"));
    EXPECT_TRUE((*desk.registry.lock())->empty());
}

TEST(MuteOtherApps, NothingStaysMutedAfterIrregularSequences)
{
    Desk desk;
    desk.sessions.add({100, "music"});
    desk.sessions.add({200, "video"});
    desk.mute();
    desk.mute();  // a second mute without an unmute keeps the first one's record
    desk.unmute();
    EXPECT_FALSE(desk.muted("music"));
    EXPECT_FALSE(desk.muted("video"));

    desk.mute();
    desk.sessions.remove("video");  // gone at the unmute, back afterwards, still muted
    desk.unmute();
    desk.sessions.add({200, "video", true});
    desk.unmute();
    EXPECT_FALSE(desk.muted("video"));
    EXPECT_FALSE(desk.muted("music"));

    desk.unmute();  // an empty record changes nothing
    EXPECT_FALSE(desk.muted("music"));
}

TEST(MuteOtherApps, EnumerationFailuresLeaveTheRecordAlone)
{
    struct Case {
        os::SessionStep step;
        std::string text;
    };
    Case const cases[] = {
        {os::SessionStep::DeviceEnumerator, "Failed to create device enumerator: no server"},
        {os::SessionStep::DefaultEndpoint, "Failed to get default audio endpoint: no server"},
        {os::SessionStep::SessionManager, "Failed to activate session manager: no server"},
        {os::SessionStep::SessionEnumerator, "Failed to get session enumerator: no server"},
        {os::SessionStep::SessionCount, "Failed to get session count: no server"},
    };
    for (auto const& c : cases) {
        Desk desk;
        desk.sessions.add({100, "music"});
        desk.mute();
        desk.sessions.fail_at(os::SessionsFailure{c.step, Error("no server")});
        EXPECT_EQ(mute_other_apps(desk.sessions, desk.registry).error(), c.text);
        EXPECT_EQ(unmute_other_apps(desk.sessions, desk.registry).error(), c.text);
        desk.sessions.fail_at(std::nullopt);
        desk.unmute();
        EXPECT_FALSE(desk.muted("music"));
    }
}

TEST(MuteOtherApps, PoisonedRecordIsReported)
{
    Desk desk;
    desk.registry.poison();
    EXPECT_EQ(mute_other_apps(desk.sessions, desk.registry).error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(unmute_other_apps(desk.sessions, desk.registry).error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tovi::audio
