// The star's pop, sparkle ramp, shrink and removal, and the endless pulse.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "game/ui/scale_animation.h"
#include "game/ui/star.h"
#include "platform/particles.h"

namespace {

using namespace platform;
using game::ScaleAnimation;
using game::Star;

// Runs a star on a bare runtime with a fixed step of 1/60 s, so durations can be counted in
// frames. The Ref members turn false once their object is destroyed, which is how the tests see
// that the star is gone.
class StarTest : public ::testing::Test {
  protected:
    // A star born in 0.5 s, ramping for 1 s, shrinking in 0.5 s (120 frames in all).
    Star* makeStar(float startRate = 2, bool effectElsewhere = false) {
        object = rt.scene().createObject("Star");
        // With effectElsewhere the particles sit on an object of their own and outlive the star,
        // so their rate can still be read after its removal.
        effect = (effectElsewhere ? rt.scene().createObject("Sparkles") : object.get())
                     ->addComponent<ParticleSystem>();
        effect->setEmissionRateOverTime(startRate);
        Star* s = object->addComponent<Star>();
        s->maxScale = {2, 2, 1};
        s->BornDuration = 0.5f;
        s->Lifetime = 1;
        s->DeathDuration = 0.5f;
        s->particle = effect;
        s->particleMaxEmitionCount = 40;
        star = s;
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.runFrame();
    }

    engine::Runtime rt{engine::RuntimeConfig{1, true, 1.0f / 60.0f, {1080, 1920}}};
    Ref<SceneObject> object;
    Ref<ParticleSystem> effect;
    Ref<Star> star;
};

TEST_F(StarTest, PopsRampsShrinksAndIsGoneAfterItsThreeDurations) {
    makeStar();
    rt.runFrame();
    EXPECT_LT(object->transform().localScale().x, 0.2f) << "popping from nothing";
    // The running totals are 30, 61, 91, 119 and 123 frames, against phase ends at 30, 90 and 120:
    // full size, mid-ramp, just into the shrink, just before the end and just after it.
    frames(29);
    EXPECT_NEAR(object->transform().localScale().x, 2, 1e-4f);
    frames(31);
    EXPECT_GT(effect->emissionRateOverTime(), 2.0f);
    EXPECT_LT(effect->emissionRateOverTime(), 40.0f);
    frames(30);
    EXPECT_FLOAT_EQ(effect->emissionRateOverTime(), 40);
    EXPECT_LT(object->transform().localScale().x, 2.0f) << "shrinking";
    frames(28);
    ASSERT_TRUE(object) << "still there just before the end";
    frames(4);
    EXPECT_FALSE(object) << "gone after 0.5 + 1 + 0.5 s";
}

TEST_F(StarTest, AnEffectAlreadyAtTheTopRateKeepsIt) {
    makeStar(40);
    frames(31);
    for (int i = 0; i < 60; ++i) {
        rt.runFrame();
        EXPECT_FLOAT_EQ(effect->emissionRateOverTime(), 40);
    }
}

TEST_F(StarTest, DestroyedMidRampItsRampStops) {
    makeStar(2, true);
    frames(45);
    rt.scene().destroy(object.get());
    rt.runFrame();  // the destroy takes effect at the end of this frame
    // Read after the frame that carries out the destroy, since the ramp may still move during it.
    const float rate = effect->emissionRateOverTime();
    EXPECT_GT(rate, 2.0f);
    frames(60);
    EXPECT_FALSE(object);
    EXPECT_FLOAT_EQ(effect->emissionRateOverTime(), rate) << "the ramp's tween was killed with the star";
}

TEST_F(StarTest, AStarHiddenMidPopFinishesWhenShownAgain) {
    makeStar();
    frames(10);
    object->setActive(false);
    frames(200);
    ASSERT_TRUE(object);
    object->setActive(true);
    // The 200 hidden frames exceed the whole life of 120, yet the star must survive them. These
    // 125 cover the 110 it had left, and would even cover a full restart.
    frames(125);
    EXPECT_FALSE(object);
}

TEST_F(StarTest, PulseReachesHalfSizeInASecondAndIsBackInTwoForEver) {
    SceneObject* button = rt.scene().createObject("Button");
    button->addComponent<ScaleAnimation>();
    auto scale = [&] { return button->transform().localScale().x; };
    for (int cycle = 0; cycle < 2; ++cycle) {
        frames(60);
        EXPECT_NEAR(scale(), 0.5f, 1e-4f) << cycle;
        frames(60);
        EXPECT_NEAR(scale(), 1.0f, 1e-4f) << cycle;
    }
    button->setActive(false);
    frames(30);
    button->setActive(true);
    // The pulse was hidden at full size. Had the 30 hidden frames counted, it would now be 90
    // frames in and on its way back up, not at its smallest.
    frames(60);
    EXPECT_NEAR(scale(), 0.5f, 1e-4f) << "pulses again once shown again";
}

}  // namespace
