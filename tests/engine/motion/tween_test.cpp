// Tweens: how they end (complete, kill, lost target), overlapping tweens, easing curves, rotation,
// game-time duration and value tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/motion/tween_system.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/time.h"
#include "platform/tween.h"

using namespace platform;

namespace {

// Waits for a tween in a routine and notes when the wait ended.
class TweenWaiter : public ComponentOf<TweenWaiter> {
  public:
    static constexpr std::string_view TypeName = "TweenWaiter";
    Tween tween;
    int resumedAt = -1;
    Routine Wait() {
        co_await waitForTween(tween);
        resumedAt = Time::frameCount();
    }
};

class TweenTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    Scene& scene = rt.scene();
    SceneObject* obj = scene.createObject("Mover");
};

// Every way a tween can end, and what it leaves behind.
TEST(TweenEnd, CallbacksRunOnlyOnCompletionAndEveryEndingEndsTheWait) {
    enum class End { RunsOut, KillHandle, KillAllOfTarget, TargetDestroyed };
    struct Case {
        const char* name;
        End end;
        int steps;      // steps the tween wrote (and update callbacks run)
        int resumedAt;  // frame in which the waiting routine went on
    };
    // Kills made after frame 10 show in frame 11's wait check; a destroyed object lives to the end of
    // frame 11, so its tween takes one more step and the wait ends in frame 12; a tween that runs out
    // ends in frame 60 and the wait sees it in frame 61.
    const Case cases[] = {
        {"runs out", End::RunsOut, 60, 61},
        {"killed by handle", End::KillHandle, 10, 11},
        {"killed through its target", End::KillAllOfTarget, 10, 11},
        {"target destroyed", End::TargetDestroyed, 11, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime run;
        SceneObject* mover = run.scene().createObject("Mover");
        auto* waiter = run.scene().createObject("Waiter")->addComponent<TweenWaiter>();
        int updates = 0, completes = 0;
        waiter->tween = Tween::moveX(*mover, 10.0f, 1.0f);
        waiter->tween.onUpdate([&] { ++updates; }).onComplete([&] { ++completes; });
        EXPECT_EQ(waiter->tween.target(), mover);
        waiter->startRoutine(waiter->Wait());

        run.runFrames(10);
        EXPECT_EQ(updates, 10);
        ASSERT_TRUE(waiter->tween.active());
        switch (c.end) {
            case End::RunsOut:
                break;
            case End::KillHandle:
                waiter->tween.kill();
                break;
            case End::KillAllOfTarget:
                EXPECT_EQ(Tween::killAll(waiter->tween.target()), 1);
                break;
            case End::TargetDestroyed:
                run.scene().destroy(mover);
                break;
        }
        run.runFrames(70);

        const bool completes_ = c.end == End::RunsOut;
        EXPECT_FALSE(waiter->tween.active());
        EXPECT_EQ(waiter->tween.completed(), completes_);
        EXPECT_EQ(completes, completes_ ? 1 : 0);
        EXPECT_EQ(updates, c.steps);
        if (c.end == End::TargetDestroyed) {
            EXPECT_EQ(waiter->tween.target(), nullptr);
        } else {
            // The object keeps the value of the last step written.
            const float expected = completes_ ? 10.0f : 10.0f * evaluateEase(DefaultEase, c.steps / 60.0f);
            EXPECT_NEAR(mover->transform().position().x, expected, 1e-4f);
        }
        EXPECT_EQ(waiter->resumedAt, c.resumedAt);
    }
}

TEST_F(TweenTest, TweensOnOneTargetAllRunAndTheLaterWritesLast) {
    int firstUpdates = 0;
    Tween x = Tween::moveX(*obj, 10.0f, 1.0f).onUpdate([&] { ++firstUpdates; });
    Tween y = Tween::moveY(*obj, 6.0f, 1.0f);
    Tween both = Tween::move(*obj, {-4.0f, 0.0f, 0.0f}, 0.5f).setEase(Ease::Linear);
    rt.runFrame();
    EXPECT_EQ(firstUpdates, 1);
    // Same target, both still running; the world-position tween wrote x after the x tween.
    EXPECT_TRUE(x.active());
    EXPECT_TRUE(both.active());
    const Vector3 p = obj->transform().position();
    EXPECT_NEAR(p.x, -4.0f * (1.0f / 30.0f), 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);  // the later tween also wrote y (its own, still 0)

    rt.runFrames(29);  // the world-position tween ends; the other two carry on from where it left them
    EXPECT_TRUE(both.completed());
    rt.runFrames(30);
    EXPECT_TRUE(x.completed() && y.completed());
    EXPECT_EQ(obj->transform().position(), (Vector3{10.0f, 6.0f, 0.0f}));
    EXPECT_EQ(Tween::killAll(obj), 0);  // nothing left to kill
}

TEST(TweenEase, EveryCurveStartsAtZeroEndsAtOneAndMatchesKnownValues) {
    struct Case {
        Ease ease;
        float atHalf;  // the curve's value at t = 0.5
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},          {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},        {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},       {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InSine, 0.29289322f},    {Ease::OutSine, 0.70710678f},
        {Ease::InOutSine, 0.5f},    {Ease::InExpo, 0.03125f},       {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InBack, -0.0876975f},    {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.0156250f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},    {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(easeName(c.ease)));
        EXPECT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
        // No jump at the ends: the formulas themselves approach 0 and 1.
        EXPECT_NEAR(evaluateEase(c.ease, 1e-4f), 0.0f, 0.01f);
        EXPECT_NEAR(evaluateEase(c.ease, 1.0f - 1e-4f), 1.0f, 0.01f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.atHalf, 1e-4f);
        // Out of range progress is held at the ends.
        EXPECT_EQ(evaluateEase(c.ease, -3.0f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 7.0f), 1.0f);
        EXPECT_EQ(easeFromName(easeName(c.ease)), c.ease);
    }
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
    EXPECT_FALSE(easeFromName("outquad").has_value());
}

TEST_F(TweenTest, RotationTurnsTheShortestWayOnEachAxis) {
    struct Case {
        Vector3 from, to, half;  // Euler angles; `half` is the rotation halfway with linear easing
    };
    const Case cases[] = {
        {{0, 350, 0}, {0, 10, 0}, {0, 0, 0}},  // across 0, not the long way round through 180
        {{0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {{20, 0, 0}, {-20, 0, 0}, {0, 0, 0}},  // -20 is 340: still the short way through 0
        {{0, 170, 0}, {0, 190, 0}, {0, 180, 0}},
        {{10, 300, 0}, {30, 60, 0}, {20, 0, 0}},  // pitch and yaw together
    };
    for (const Case& c : cases) {
        obj->transform().setRotation(Quaternion::Euler(c.from));
        Tween t = Tween::rotate(*obj, c.to, 1.0f).setEase(Ease::Linear);
        rt.runFrames(30);
        EXPECT_EQ(obj->transform().rotation(), Quaternion::Euler(c.half)) << c.to.y;
        rt.runFrames(30);
        EXPECT_TRUE(t.completed());
        EXPECT_EQ(obj->transform().rotation(), Quaternion::Euler(c.to)) << c.to.y;
    }
}

TEST_F(TweenTest, DurationIsGameTime) {
    struct Case {
        float timeScale;
        int framesToEnd;
    };
    for (const Case c : {Case{1.0f, 60}, Case{0.5f, 120}, Case{2.0f, 30}}) {
        Time::setTimeScale(c.timeScale);
        Tween t = Tween::scale(*obj, 3.0f, 1.0f);
        rt.runFrames(c.framesToEnd - 1);
        EXPECT_TRUE(t.active()) << c.timeScale;
        rt.runFrame();
        EXPECT_TRUE(t.completed()) << c.timeScale;
        EXPECT_EQ(obj->transform().localScale(), Vector3::one() * 3.0f);
        obj->transform().setLocalScale(Vector3::one());
    }
    Time::setTimeScale(0.0f);  // stopped game time: nothing moves, nothing is called
    int updates = 0;
    Tween frozen = Tween::localMoveZ(*obj, 5.0f, 0.0f).onUpdate([&] { ++updates; });
    rt.runFrames(3);
    EXPECT_TRUE(frozen.active());
    EXPECT_EQ(updates, 0);
    Time::setTimeScale(1.0f);
    rt.runFrame();  // a zero duration ends at the first step
    EXPECT_TRUE(frozen.completed());
    EXPECT_FLOAT_EQ(obj->transform().localPosition().z, 5.0f);
}

TEST_F(TweenTest, ValueTweensGoThroughGetterAndSetterAndGroupByOwner) {
    auto* owner = obj->addComponent<TweenWaiter>();
    float drag = 2.0f;
    Vector3 scale{1, 1, 1};
    Tween f = Tween::to([&] { return drag; }, [&](float v) { drag = v; }, 10.0f, 1.0f, owner);
    Tween v = Tween::to([&] { return scale; }, [&](Vector3 s) { scale = s; }, Vector3{1, 1, 4}, 0.5f, owner);
    Tween loose = Tween::to([&] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    EXPECT_EQ(f.target(), owner);
    EXPECT_EQ(loose.target(), nullptr);

    rt.runFrames(30);
    EXPECT_TRUE(v.completed());
    EXPECT_EQ(scale, (Vector3{1, 1, 4}));
    EXPECT_NEAR(drag, 2.0f + 8.0f * evaluateEase(DefaultEase, 0.5f), 1e-4f);

    EXPECT_EQ(Tween::killAll(owner), 1);  // only the float tween was still running for this owner
    EXPECT_TRUE(loose.active());
    const float held = drag;
    rt.runFrames(40);
    EXPECT_FLOAT_EQ(drag, held);
    EXPECT_FALSE(f.completed());

    // A destroyed owner stops its value tweens silently.
    bool called = false;
    Tween g = Tween::to([&] { return drag; }, [&](float x) { drag = x; }, 0.0f, 1.0f, owner).onComplete([&] {
        called = true;
    });
    scene.destroy(owner);
    rt.runFrame();  // the owner lives to the end of this frame
    const float last = drag;
    EXPECT_LT(last, held);
    rt.runFrames(70);
    EXPECT_FALSE(g.active());
    EXPECT_FALSE(called);
    EXPECT_FLOAT_EQ(drag, last);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    // A completion that starts the next tween (a pulse) and an update that kills its own tween.
    Tween second;
    Tween first = Tween::scale(*obj, 0.5f, 0.1f).onComplete([&] { second = Tween::scale(*obj, 1.0f, 0.1f); });
    rt.runFrames(6);
    EXPECT_TRUE(first.completed());
    ASSERT_TRUE(second.active());
    EXPECT_EQ(obj->transform().localScale(),
              Vector3::one() * 0.5f);  // the new tween waits for the next frame
    rt.runFrames(6);
    EXPECT_TRUE(second.completed());

    bool completed = false;
    Tween self;
    self = Tween::moveZ(*obj, 3.0f, 1.0f).onUpdate([&] { Tween::killAll(obj); }).onComplete([&] {
        completed = true;
    });
    rt.runFrames(61);
    EXPECT_FALSE(self.active());
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine::TweenSystem::of(scene).activeCount(), 0u);
}

TEST(TweenHandle, NoTweenIsInactiveAndItsWaitPassesAtOnce) {
    Tween none;
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none.active());
    EXPECT_EQ(none.target(), nullptr);
    none.kill();
    EXPECT_TRUE(waitForTween(none).condition());
}

}  // namespace
