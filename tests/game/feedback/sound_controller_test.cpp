// Sound effects: the switch read at every play, the slot cap and its countdown in scaled time, random
// picks, and the singleton rule.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/feedback/sound_controller.h"
#include "game/services/service_fixture.h"
#include "game/session/app_data.h"
#include "platform/random.h"
#include "platform/time.h"

using game::SoundController;
using platform::AudioClip;
using platform::AudioClipRef;

namespace {

// The samples are silent, as only the length matters: it decides how long a slot stays taken.
// Rounding keeps a product just under a whole number from losing a sample.
AudioClipRef clipOf(const std::string& name, float seconds) {
    AudioClip c;
    c.name = name;
    c.setSamples(
        std::vector<float>(static_cast<std::size_t>(std::lround(seconds * AudioClip::SampleRate)), 0.0f));
    return std::make_shared<const AudioClip>(std::move(c));
}

class SoundControllerTest : public testsupport::ServiceFixture {
  protected:
    SoundController* make(bool limit, int maxCount, float extraDelay = 0.0f) {
        SoundController* c = spawn<SoundController>("Sound", [&](SoundController& s) {
            s.limitAudioCount = limit;
            s.maxAudioCount = maxCount;
            s.extraAudioDelay = extraDelay;
            // The three clips have equal lengths, so a random pick never changes how long a slot
            // is held.
            s.jumpSounds = {clipOf("jump0", 0.2f), clipOf("jump1", 0.2f), clipOf("jump2", 0.2f)};
            s.SuccessSound = clipOf("success", 0.5f);
        });
        // The audio source is added after the controller is spawned, so nothing can be played
        // through it before make() returns.
        c->OneShotAudioSourse = c->gameObject()->addComponent<platform::AudioSource>();
        return c;
    }
    static std::size_t plays() { return recorded("sound", "playOneShot").size(); }
};

// Each request takes one free slot and is dropped when none is left. The number of slots follows
// maxAudioCount even with the cap off.
TEST_F(SoundControllerTest, CapDecidesHowManyEffectsOfOneFramePlay) {
    struct Case {
        const char* name;
        bool limit;
        int maxCount;
        int requests;
        std::size_t played;
    };
    const Case cases[] = {
        {"three slots, four requests", true, 3, 4, 3},
        {"no slots at all", true, 0, 2, 0},
        {"cap off", false, 3, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SoundController* s = make(c.limit, c.maxCount);
        rt->runFrame();
        // No frame runs between the requests, so no slot can count down and free itself halfway.
        for (int i = 0; i < c.requests; ++i) s->PlaySound(s->SuccessSound);
        EXPECT_EQ(plays(), c.played);
        EXPECT_EQ(s->timers.size(), std::size_t(c.maxCount));
    }
}

TEST_F(SoundControllerTest, SlotFreesAfterClipLengthPlusExtraDelayOfScaledTime) {
    // 0.5 s clip + 0.1 s: 36 frames of 1/60 s at normal speed, 72 at half speed.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        restart();
        SoundController* s = make(true, 1, 0.1f);
        platform::Time::setTimeScale(scale);
        s->PlaySound(s->SuccessSound);
        EXPECT_FLOAT_EQ(s->timers[0], 0.6f);
        const int framesToFree = int(std::lround(36 / scale));
        rt->runFrames(framesToFree - 1);
        // This request is dropped and must not restart the countdown; otherwise the slot would
        // still be taken two frames later.
        s->PlaySound(s->SuccessSound);
        EXPECT_EQ(plays(), 1u) << "still taken one frame early";
        // One of the two frames completes the computed time, and the other is slack for rounding
        // in the countdown.
        rt->runFrames(2);
        s->PlaySound(s->SuccessSound);
        EXPECT_EQ(plays(), 2u);
    }
}

TEST_F(SoundControllerTest, UncappedSlotsAreNeitherTakenNorCountedDown) {
    SoundController* s = make(false, 2);
    // Set by hand, since an uncapped play takes no slot. The value has to survive ten frames
    // untouched.
    s->timers[1] = 1.0f;
    s->PlaySound(s->SuccessSound);
    rt->runFrames(10);
    EXPECT_FLOAT_EQ(s->timers[0], 0.0f);
    EXPECT_FLOAT_EQ(s->timers[1], 1.0f);
}

TEST_F(SoundControllerTest, SwitchIsReadAtEveryPlayAndOffTakesNoSlot) {
    SoundController* s = make(true, 1);
    // Both zero and a negative volume count as off. All four ways to play are tried, because each
    // must respect the switch.
    for (float off : {0.0f, -1.0f}) {
        game::AppData::setSound(off);
        s->PlaySound(s->SuccessSound);
        s->PlaySound(s->jumpSounds);
        s->PlaySoundUnrestricted(s->SuccessSound, 0.5f);
        s->PlaySoundUnrestricted(s->jumpSounds);
    }
    EXPECT_EQ(plays(), 0u);
    EXPECT_FLOAT_EQ(s->timers[0], 0.0f);

    game::AppData::setSound(1.0f);
    s->PlaySound(s->SuccessSound);
    EXPECT_EQ(plays(), 1u);
    EXPECT_GT(s->timers[0], 0.0f);
}

TEST_F(SoundControllerTest, RecordsClipVolumeAndFrameAndUnrestrictedIgnoresTheCap) {
    // With no slots a capped effect could never play, so both events below must come from the
    // unrestricted calls.
    SoundController* s = make(true, 0);
    rt->runFrames(3);
    s->PlaySoundUnrestricted(s->SuccessSound, 0.4f);
    s->PlaySoundUnrestricted(s->jumpSounds);
    auto events = recorded("sound", "playOneShot");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].fields["clip"], "success");
    EXPECT_FLOAT_EQ(events[0].fields["volumeScale"].get<float>(), 0.4f);
    EXPECT_EQ(events[0].fields["frame"], 3);
    EXPECT_FLOAT_EQ(events[1].fields["volumeScale"].get<float>(), 1.0f);
    // rfind with position 0 tests for a prefix: the pick is random, so any of the jump clips is
    // right.
    EXPECT_EQ(events[1].fields["clip"].get<std::string>().rfind("jump", 0), 0u);
}

// The order matters to whatever draws from the shared random stream next: a dropped effect moves
// the stream on by one draw, a muted one leaves it alone.
TEST_F(SoundControllerTest, RandomPickComesBeforeTheSlotTestAndNotWithSoundOff) {
    SoundController* s = make(true, 0);  // every capped effect is dropped
    // The number returned after a given count of draws serves as a mark of the stream's position.
    // Equal marks from the same seed mean equally many draws were used.
    auto referenceAfter = [](int draws) {
        platform::Random::setSeed(99);
        for (int i = 0; i < draws; ++i) platform::Random::rangeInt(0, 3);
        return platform::Random::rangeInt(0, 1000000);
    };
    const int afterOne = referenceAfter(1);
    const int afterNone = referenceAfter(0);

    // Each measurement starts from the seed again; without that the stream would go on from the
    // reference draws and the marks could not be compared.
    platform::Random::setSeed(99);
    s->PlaySound(s->jumpSounds);
    EXPECT_EQ(platform::Random::rangeInt(0, 1000000), afterOne) << "a dropped effect still drew its clip";

    game::AppData::setSound(-1.0f);
    platform::Random::setSeed(99);
    s->PlaySound(s->jumpSounds);
    EXPECT_EQ(platform::Random::rangeInt(0, 1000000), afterNone) << "sound off draws nothing";
    EXPECT_EQ(plays(), 0u);
}

TEST_F(SoundControllerTest, EveryClipOfAListCanBePicked) {
    SoundController* s = make(false, 0);
    // If the three clips are equally likely, the chance that 60 picks miss one of them is about 3
    // * (2/3)^60, below one in a billion, so the test needs no fixed seed.
    for (int i = 0; i < 60; ++i) s->PlaySound(s->jumpSounds);
    std::set<std::string> heard;
    for (auto& e : recorded("sound", "playOneShot")) heard.insert(e.fields["clip"].get<std::string>());
    EXPECT_EQ(heard, (std::set<std::string>{"jump0", "jump1", "jump2"}));
}

// Unlike the haptic controller, a duplicate here removes its component and leaves its object,
// which may carry other components such as the audio source.
TEST_F(SoundControllerTest, SecondControllerLosesOnlyItsComponent) {
    SoundController* first = make(false, 1);
    SoundController* second = make(false, 2);
    platform::Ref<platform::SceneObject> secondObject = second->gameObject();
    EXPECT_TRUE(logs.contains("More than one SoundController"));
    // Read before the next frame, while the duplicate component can still be reached.
    EXPECT_EQ(second->timers.size(), 2u) << "the duplicate's slots are made all the same";
    rt->runFrame();
    EXPECT_EQ(SoundController::Instance.get(), first);
    EXPECT_TRUE(secondObject);
    EXPECT_EQ(secondObject->getComponent<SoundController>(), nullptr);
}

}  // namespace
