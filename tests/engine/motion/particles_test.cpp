// Particle effect state: its clock, its controls and what it records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "platform/particles.h"
#include "platform/time.h"

using namespace platform;

namespace {

// Each test builds a new runtime, adds an effect component to an object, drives it through its own
// calls, steps whole frames and reads the state back. Expected times count a frame as 1/60 s, so
// 15 frames are 0.25 s. Two tests cover ParticleSystem; the last covers Tracer, which keeps its
// own age and must leave the recorder empty.
class ParticlesTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    // Bound to rt's scene, so it must stay declared after rt: members are initialised in
    // declaration order.
    Scene& scene = rt.scene();
};

TEST_F(ParticlesTest, ParticleClockRunsFromPlayUntilItsDurationUnlessItLoops) {
    struct Case {
        bool loop;
        int frames;
        bool playing;
        float time;
    };
    // Duration 0.5 s = 30 frames.
    const Case cases[] = {
        {false, 15, true, 0.25f}, {false, 30, false, 0.5f}, {false, 90, false, 0.5f},
        {true, 15, true, 0.25f},  {true, 45, true, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + " " + std::to_string(c.frames));
        // A new object for each case, because those of earlier cases stay in the shared scene.
        auto* fx = scene.createObject("Hit")->addComponent<ParticleSystem>();
        fx->setDuration(0.5f);
        fx->setLoop(c.loop);
        EXPECT_FALSE(fx->isPlaying());
        rt.runFrame();  // an idle effect's clock stands still
        EXPECT_EQ(fx->time(), 0.0f);
        fx->play();
        rt.runFrames(c.frames);
        EXPECT_EQ(fx->isPlaying(), c.playing);
        // A looping effect wraps: 45 frames are 0.75 s, which is 0.25 s into the second pass.
        // Without looping, 90 frames still read 0.5 s.
        EXPECT_NEAR(fx->time(), c.time, 1e-4f);
        // A second pass of the loop does not count as another play.
        EXPECT_EQ(fx->playCount(), 1);
    }
}

TEST_F(ParticlesTest, ParticleControlsKeepTheirState) {
    engine::Runtime::current()->recorder().clear();
    SceneObject* o = scene.createObject("Hang");
    auto* fx = o->addComponent<ParticleSystem>();
    fx->setPosition({1, 2, 3});
    EXPECT_EQ(o->transform().position(), (Vector3{1, 2, 3}));

    fx->play();
    rt.runFrames(10);
    fx->play();  // replaying starts over
    EXPECT_EQ(fx->time(), 0.0f);
    EXPECT_EQ(fx->playCount(), 2);
    fx->stop();
    EXPECT_FALSE(fx->isPlaying());
    rt.runFrames(5);
    // The replay had already put the clock at 0, so this shows that frames after a stop do not
    // advance it.
    EXPECT_EQ(fx->time(), 0.0f);

    fx->setEmissionRateOverTime(40.0f);
    EXPECT_EQ(fx->emissionRateOverTime(), 40.0f);
    fx->setEmissionRateOverTime(-1.0f);
    EXPECT_EQ(fx->emissionRateOverTime(), 0.0f);
    fx->setDuration(-2.0f);
    EXPECT_EQ(fx->duration(), 0.0f);

    const auto plays = engine::Runtime::current()->recorder().ofKind("particles");
    // The replay is recorded as an event of its own. The count is asserted because the lines below
    // index into the list.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].fields["object"], "Hang");
    EXPECT_EQ(plays[0].fields["position"], nlohmann::json::array({1.0, 2.0, 3.0}));

    // An effect made to play on creation starts as its object is created from a template.
    SceneObject* tmpl = scene.createTemplate("Star");
    tmpl->addComponent<ParticleSystem>()->setPlayOnAwake(true);
    SceneObject* star = scene.instantiate(*tmpl);
    EXPECT_TRUE(star->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(tmpl->getComponent<ParticleSystem>()->isPlaying());
}

TEST_F(ParticlesTest, ATracerFliesFromItsLaunchUnderGravityForItsLifeAndRecordsNothing) {
    engine::Runtime::current()->recorder().clear();
    auto* streak = scene.createObject("Ricochet")->addComponent<Tracer>();
    streak->speed = 10;
    streak->gravity = -8;
    streak->life = 0.5f;
    rt.runFrame();
    EXPECT_FALSE(streak->isFlying());

    streak->launch({1, 2, 3}, {0, 0, -2});  // the way is normalised
    EXPECT_TRUE(streak->isFlying());
    EXPECT_EQ(streak->direction(), (Vector3{0, 0, -1}));
    // Half a second at speed 10 covers 5 units along -z, and gravity adds 0.5 * -8 * 0.25 = -1 to
    // y. The length of the way passed in does not affect the speed.
    EXPECT_EQ(streak->pointAt(0.5f), (Vector3{1, 2 - 1, 3 - 5}));
    rt.runFrames(15);
    EXPECT_NEAR(streak->age(), 0.25f, 1e-4f);
    EXPECT_TRUE(streak->isFlying());
    rt.runFrames(15);
    EXPECT_FALSE(streak->isFlying()) << "gone on the frame its life ends";
    const float age = streak->age();
    rt.runFrames(5);
    EXPECT_EQ(streak->age(), age) << "its clock stands still until the next launch";

    streak->launch({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(streak->direction(), Vector3::up()) << "no way given: up";
    EXPECT_EQ(streak->age(), 0.0f);
    EXPECT_EQ(streak->launchCount(), 2);
    // Checked at the end so that it covers both launches, the frames flown and the expiry.
    EXPECT_EQ(engine::Runtime::current()->recorder().size(), 0u) << "decoration: not a recorded event";
}

}  // namespace
