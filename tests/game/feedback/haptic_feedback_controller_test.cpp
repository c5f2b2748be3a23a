// Haptic pulses: strength table, the vibration switch, the shared rate limit in scaled time, the
// legacy calls below API level 26 or without amplitude control, sequences in real time, singletons.
#include <gtest/gtest.h>

#include "game/feedback/haptic_feedback_controller.h"
#include "game/services/service_fixture.h"
#include "game/session/app_data.h"
#include "platform/time.h"

using game::HapticFeedbackController;

namespace {

// Fixture that spawns a haptic controller on a pretend Android device and judges it by what was
// recorded: the pulses, the Java calls behind them and the log. Creation already reads the API
// level, so a test describes the device before it makes the controller. The rate limit's timer and
// delay are static and shared by the controllers, so their values carry over from one to the next
// until creation sets them again.
class HapticTest : public testsupport::ServiceFixture {
  protected:
    // The limit is off unless asked for, so that tests of other matters may request pulses back to
    // back. The delay between pulses is one second over perSecond: 4 gives 0.25 s.
    HapticFeedbackController* make(bool limit = false, int perSecond = 10) {
        return spawn<HapticFeedbackController>("Haptics", [&](HapticFeedbackController& h) {
            h.limitHapticsCount = limit;
            h.hapticPerSecond = perSecond;
        });
    }
    void device(int apiLevel, bool amplitudeControl = true) {
        services.java.setDevice({apiLevel, true, amplitudeControl});
    }
    static std::vector<engine::RecordedEvent> pulses() { return recorded("haptic", "oneShot"); }
    // Recorded Java calls of a method (instance or static) by name.
    static std::vector<engine::RecordedEvent> javaCalls(std::string_view name) {
        std::vector<engine::RecordedEvent> out;
        for (auto& e : recorded("java"))
            if (e.fields.value("name", std::string()) == name) out.push_back(e);
        return out;
    }
};

TEST_F(HapticTest, StrengthIsClampedAndMappedToDurationAndAmplitude) {
    struct Case {
        int strength, clamped, milliseconds, amplitude;
    };
    // The levels run from 0 to 2; -3 and 7 lie outside and must act as the nearest end.
    const Case cases[] = {{-3, 0, 25, 50}, {0, 0, 25, 50}, {1, 1, 50, 60}, {2, 2, 75, 75}, {7, 2, 75, 75}};
    HapticFeedbackController* h = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        // One controller serves all the cases, so the records of the case before must go, or the
        // counts of exactly one below would fail from the second case on.
        engine::Runtime::current()->recorder().clear();
        logs.clear();
        h->MakeHapticFeedback(c.strength);
        auto p = pulses();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].fields["api"], "effect");
        EXPECT_EQ(p[0].fields["milliseconds"], c.milliseconds);
        EXPECT_EQ(p[0].fields["amplitude"], c.amplitude);
        auto oneShot = javaCalls("createOneShot");
        ASSERT_EQ(oneShot.size(), 1u);
        // Arguments are recorded with their Java types, since createOneShot takes a long and an
        // int: strength 1 gives long 50, then int 60.
        EXPECT_EQ(oneShot[0].fields["args"],
                  (nlohmann::json{{{"long", c.milliseconds}}, {{"int", c.amplitude}}}));
        EXPECT_TRUE(logs.contains("Haptic " + std::to_string(c.clamped)));
    }
}

TEST_F(HapticTest, WithoutTheEffectApiTheLegacyVibrateCarriesTheDuration) {
    struct Case {
        const char* name;
        int apiLevel;
        bool amplitudeControl;
    };
    // Each case takes away one condition and leaves the other met, which shows that either one
    // alone forces the legacy call.
    const Case cases[] = {{"API level 25", 25, true}, {"no amplitude control", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        device(c.apiLevel, c.amplitudeControl);
        HapticFeedbackController* h = make();
        h->MakeHapticFeedback(1);
        auto vibrate = javaCalls("vibrate");
        ASSERT_EQ(vibrate.size(), 1u);
        // The legacy call has room for a duration only; the amplitude of 60 that goes with
        // strength 1 is dropped.
        EXPECT_EQ(vibrate[0].fields["args"], (nlohmann::json{{{"long", 50}}}));
        EXPECT_TRUE(javaCalls("createOneShot").empty());
        auto p = pulses();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].fields["api"], "legacy");
        EXPECT_EQ(p[0].fields["milliseconds"], 50);
    }
}

TEST_F(HapticTest, BelowApi26CreationSkipsTheEffectClassAndAsksNoAmplitudeControl) {
    device(25);
    HapticFeedbackController* h = make();
    h->MakeHapticFeedback(0);
    EXPECT_TRUE(javaCalls("android.os.VibrationEffect").empty());
    EXPECT_TRUE(javaCalls("hasAmplitudeControl").empty());
    EXPECT_FALSE(h->vibrationEffectClass);
    EXPECT_TRUE(h->vibrator);
    EXPECT_FALSE(logs.contains("[java]")) << "no Java failure on an old phone";
}

TEST_F(HapticTest, CreationOpensTheVibratorAndKeepsOnlyItsHandles) {
    HapticFeedbackController* h = make();
    EXPECT_TRUE(h->playerClass && h->currentActivity && h->vibrator && h->vibrationEffectClass);
    EXPECT_EQ(h->defaultAmplitude, -1);
    auto service = javaCalls("getSystemService");
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service[0].fields["args"], (nlohmann::json{{{"String", "vibrator"}}}));
    // Build$VERSION is released after every read, and each pulse's effect after use.
    const std::size_t kept = services.java.liveHandles();
    // The four are the player class, the activity, the vibrator and the effect class checked
    // above. A handle left open by a pulse would raise the count in the loop that follows.
    EXPECT_EQ(kept, 4u);
    for (int i = 0; i < 5; ++i) h->MakeHapticFeedback(1);
    EXPECT_EQ(services.java.liveHandles(), kept);
    EXPECT_EQ(javaCalls("SDK_INT").size(), 1u + 5u) << "read afresh at every amplitude check";
}

TEST_F(HapticTest, VibrationOffGivesNoPulseNoLogAndFreezesTheTimer) {
    HapticFeedbackController* h = make(true, 4);
    game::AppData::setVibration(false);
    h->MakeHapticFeedback(1);
    EXPECT_TRUE(pulses().empty());
    EXPECT_FALSE(logs.contains("Haptic"));
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.0f) << "not set";

    // Set by hand, because a refused request leaves the timer at 0 and a countdown could not be
    // seen from there. Ten frames would otherwise take about 0.17 off it.
    HapticFeedbackController::hapticTimer = 0.5f;
    rt->runFrames(10);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.5f) << "no countdown while vibration is off";
    game::AppData::setVibration(true);
    // Six frames of 1/60 s take off 0.1, so 0.5 becomes 0.4, within the rounding of six
    // subtractions.
    rt->runFrames(6);
    EXPECT_NEAR(HapticFeedbackController::hapticTimer, 0.4f, 1e-5f);
}

TEST_F(HapticTest, SwitchesAreTestedInOrderAndTheTimerIsSetEvenWithoutTheLimit) {
    HapticFeedbackController* h = make(false, 4);
    h->useHaptic = false;
    h->MakeHapticFeedback(1);
    EXPECT_TRUE(pulses().empty());
    h->useHaptic = true;
    h->MakeHapticFeedback(1);
    EXPECT_EQ(pulses().size(), 1u);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.25f);
}

TEST_F(HapticTest, RateLimitLetsOnePulsePerDelayOfScaledTimeThrough) {
    struct Case {
        const char* name;
        bool limit;
        float timeScale;
        std::size_t pulses;
    };
    // 60 requests, one per frame of 1/60 s: 4 per second get through; at half speed half as many.
    const Case cases[] = {
        {"limited", true, 1.0f, 4}, {"slow motion", true, 0.5f, 2}, {"unlimited", false, 1.0f, 60}};
    // A delay of 0.25 s is 15 frames at full speed and 30 at half speed, where a frame counts for
    // 1/120 s. Passing requests then fall on frames 0, 15, 30 and 45, or on 0 and 30. One frame
    // more per gap, as in 0, 16, 32 and 48, leaves the totals the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        HapticFeedbackController* h = make(c.limit, 4);
        platform::Time::setTimeScale(c.timeScale);
        std::vector<int> frames;
        // The request comes before the frame runs, so the first one meets a timer still at 0. A
        // growing count of pulses is the sign that a request got through.
        for (int i = 0; i < 60; ++i) {
            const std::size_t before = pulses().size();
            h->MakeHapticFeedback(1);
            if (pulses().size() > before) frames.push_back(platform::Time::frameCount());
            rt->runFrame();
        }
        EXPECT_EQ(frames.size(), c.pulses);
        if (c.limit)
            for (std::size_t i = 1; i < frames.size(); ++i) {
                const int gap = frames[i] - frames[i - 1];
                // Taking 1/60 from 0.25 fifteen times can leave a tiny remainder, which costs one
                // more frame; hence two gaps are accepted.
                const int expected = int(15 / c.timeScale);
                EXPECT_TRUE(gap == expected || gap == expected + 1) << "gap " << gap;
            }
    }
}

TEST_F(HapticTest, SequenceRequestsPulsesOnRealTime) {
    HapticFeedbackController* h = make();
    platform::Time::setTimeScale(0.0f);  // game time stands still; the sequence does not
    h->MakeHapticSequence(1.0f, 10, 2);
    EXPECT_EQ(pulses().size(), 1u) << "the first pulse comes at once";
    // 70 frames are about 1.17 s, enough for a sequence of one second; the 30 after them show that
    // it stops at ten.
    rt->runFrames(70);
    EXPECT_EQ(pulses().size(), 10u);
    rt->runFrames(30);
    EXPECT_EQ(pulses().size(), 10u);
}

TEST_F(HapticTest, SequencePulsesPassTheRateLimit) {
    HapticFeedbackController* h = make(true, 4);
    // Requests come about 0.1 s apart and the limit asks for 0.25 s, so every third one passes:
    // the first, fourth, seventh and tenth.
    h->MakeHapticSequence(1.0f, 10, 1);
    rt->runFrames(70);
    EXPECT_EQ(pulses().size(), 4u) << "ten requests, four allowed per second";
}

TEST_F(HapticTest, SecondControllerDestroysItsObjectAfterOpeningItsHandles) {
    HapticFeedbackController* first = make(true, 4);
    HapticFeedbackController* second = make(true, 4);
    // The raw pointer must not be used once the frame has run, so the object is watched through a
    // Ref, which turns false when it is destroyed.
    platform::Ref<platform::SceneObject> secondObject = second->gameObject();
    EXPECT_TRUE(logs.contains("Haptic Feedback Object Already Exists"));
    EXPECT_TRUE(second->vibrator) << "the rest of its creation still ran";
    first->MakeHapticFeedback(1);
    rt->runFrame();
    EXPECT_FALSE(secondObject) << "destroyed at the end of the frame";
    EXPECT_EQ(HapticFeedbackController::Instance.get(), first);
    // The shared timer counted down once in that frame, not once per controller.
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.25f - 1.0f / 60.0f);
}

TEST_F(HapticTest, TheRateLimitIsSharedStateThatOutlivesTheControllerUntilTheNextOneIsMade) {
    HapticFeedbackController* h = make(true, 4);
    h->MakeHapticFeedback(1);
    // The destruction takes effect in the frame run next; after that h must not be touched, and
    // only the static members are read.
    h->scene()->destroy(h->gameObject());
    rt->runFrame();
    EXPECT_FALSE(HapticFeedbackController::Instance) << "reads as absent once its object is gone";
    // Counted down at most once more, in the frame its object went; never cleared.
    EXPECT_NEAR(HapticFeedbackController::hapticTimer, 0.25f, 1.0f / 60.0f + 1e-5f);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticDelay, 0.25f);
    HapticFeedbackController* next = make(true, 2);
    EXPECT_EQ(HapticFeedbackController::Instance.get(), next);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.0f) << "set afresh on creation";
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticDelay, 0.5f);
}

TEST_F(HapticTest, RawWaveformsFollowTheApiLevel) {
    // The entries alternate between pause and vibration, starting with a pause of 0. The recorded
    // 80 ms is the vibrating part alone, 40 + 40, without the pause of 60. The -1 passed as the
    // last argument means no repeat.
    const std::vector<std::int64_t> timings{0, 40, 60, 40};
    const std::vector<std::int32_t> amplitudes{0, 200, 0, 100};
    for (int api : {25, 30}) {
        SCOPED_TRACE(api);
        restart();
        device(api);
        HapticFeedbackController* h = make();
        h->CreateWaveform(timings, amplitudes, -1);
        auto w = recorded("haptic", "waveform");
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].fields["milliseconds"], 80);
        EXPECT_EQ(w[0].fields["api"], api < 26 ? "legacy" : "effect");
        EXPECT_EQ(w[0].fields["amplitude"], api < 26 ? -1 : 200) << "amplitudes dropped on old phones";
        // The device reports amplitude control in both rounds, so at level 25 it is the API level
        // alone that makes the answer false.
        EXPECT_EQ(h->HasAmplituideControl(), api >= 26);
        EXPECT_TRUE(h->HasVibrator());
        h->Cancel();
        EXPECT_EQ(recorded("haptic", "cancel").size(), 1u);
    }
}

}  // namespace
