// The pick-up kinds: extra arrows against the crossbow's three states, coins, the pick effect, removal,
// slow motion with its real-time timer on the session manager, and the grow-in/shrink-out effect.
#include <algorithm>
#include <memory>
#include <string>

#include "game/crossbow/crossbow_fixture.h"
#include "game/powerups/add_arrows_power_up.h"
#include "game/powerups/add_money_power_up.h"
#include "game/powerups/power_up_scaler_effect.h"
#include "game/powerups/self_destruct.h"
#include "game/powerups/slow_motion_power_up.h"
#include "platform/time.h"

namespace testgame {
namespace {

// Uses each kind of pick-up directly, without the spawner, and watches its effect on the crossbow,
// the balance, the time scale and its own object. Setup builds the rig, starts a session and
// leaves the crossbow armed, so each test begins with an arrow loaded. Destruction is only
// requested at first and carried out in a later frame, which is why tests check the request right
// away and the disappearance after running frames. Scaled and real time are kept apart, since slow
// motion changes one and must be timed by the other.
class PowerUpKindsTest : public CrossbowFixture {
  protected:
    void SetUp() override {
        buildRig();
        // The clips are assigned before the session starts so that soundsPlayed can later find
        // them by name.
        sound->powerUpPickSound = clip("PowerUpPick");
        sound->coinPickSound = clip("CoinPick");
        startSessionFrame();
        rt.runFrame();  // armed at the end of the start frame
        ASSERT_TRUE(arbalet->canShoot());
    }

    /// A pick-up of kind T under the power-up holder, as the spawner leaves it (grown in already).
    template <class T>
    T* pickUp(const std::string& name = "PickUp") {
        SceneObject* o = scene.createObject(name, powerUps);
        // The holder is already active, so creation hooks run inside addComponent, before the
        // caller sets its fields. That is why slow motion's unscaled-time flag can be checked
        // straight after this call.
        return o->addComponent<T>();
    }
    /// A pick effect inside the pick-up, as the templates carry it.
    ParticleSystem* effectIn(PowerUp& p, float duration = 0.5f) {
        SceneObject* fx = scene.createObject("Sparks", p.gameObject());
        fx->transform().setLocalPosition({0, 0.3f, 0});
        auto* ps = fx->addComponent<ParticleSystem>();
        ps->setDuration(duration);
        // A one-shot effect has a definite end, which the removal after its duration depends on.
        ps->setLoop(false);
        return ps;
    }
    AddArrowsPowerUp* arrowsPickUp(int value) {
        auto* p = pickUp<AddArrowsPowerUp>("Arrows");
        p->value = value;
        return p;
    }
    /// Fires the loaded arrow and waits until it is in flight.
    void fire() {
        tap();
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on with its
        // next line.
        ASSERT_TRUE(runUntil([&] { return arbalet->currentArrow() && arbalet->currentArrow()->path; }, 5));
    }
    bool landed() const { return !arbalet->currentArrow() || arbalet->currentArrow()->hasLanded; }
    std::string arrowsText() const { return ui->currentArrowsText->text(); }
    void runRealSeconds(float s) {
        // Waiting on the real-time clock keeps the length independent of the time scale. The small
        // tolerance in the loop stops accumulated float error from adding one more frame.
        const float until = Time::realtimeSinceStartup() + s;
        while (Time::realtimeSinceStartup() + 1e-4f < until) rt.runFrame();
    }
};

TEST_F(PowerUpKindsTest, ExtraArrowsAfterTheLastShotLoadAnArrowAndPlayGoesOn) {
    // With one arrow allowed, the shot uses up the whole allowance and the crossbow is left ready
    // but empty, the state in which the pick-up has to load by itself.
    gm->currentLevel()->arrowCount = 1;
    fire();
    ASSERT_TRUE(runUntil([&] { return arbalet->canShoot(); }));  // landed; nothing left to load
    ASSERT_EQ(arbalet->currentArrow(), nullptr);
    AddArrowsPowerUp* p = arrowsPickUp(2);

    p->UsePowerUp();
    EXPECT_EQ(gm->currentLevel()->arrowCount, 3);
    // The text shows arrows left: an allowance of 1 + 2 = 3 minus the one already shot.
    EXPECT_EQ(arrowsText(), "2");
    ASSERT_NE(arbalet->currentArrow(), nullptr) << "loaded at once";
    EXPECT_EQ(arbalet->currentArrow()->gameObject()->parent(), pivot);
    EXPECT_EQ(count(soundsPlayed(), "PowerUpPick"), 1);
    EXPECT_TRUE(p->gameObject()->isDestroyRequested());
    EXPECT_EQ(data->Levels[0].get()->getComponent<LevelInfo>()->arrowCount, 10)
        << "the template is untouched";

    rt.runFrame();
    fire();
    EXPECT_EQ(arbalet->ArrowsShot(), 2);
}

TEST_F(PowerUpKindsTest, ExtraArrowsReplaceAWaitingArrowWithAFreshOne) {
    Arrow* waiting = arbalet->currentArrow();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(arrowsText(), "10");
    arrowsPickUp(3)->UsePowerUp();
    // The old arrow is only marked for removal here, so it is one frame later that the pivot can
    // be checked for holding a single arrow.
    EXPECT_TRUE(waiting->gameObject()->isDestroyRequested());
    ASSERT_NE(arbalet->currentArrow(), nullptr);
    EXPECT_NE(arbalet->currentArrow(), waiting);
    EXPECT_EQ(arrowsText(), "13");
    rt.runFrame();
    EXPECT_EQ(arrowsOnPivot().size(), 1u);
}

TEST_F(PowerUpKindsTest, ExtraArrowsWhileAnArrowFliesLeaveItAloneAndCountWhenItLands) {
    gm->currentLevel()->arrowCount = 1;
    fire();
    Arrow* flying = arbalet->currentArrow();
    arrowsPickUp(2)->UsePowerUp();
    EXPECT_EQ(arbalet->currentArrow(), flying);
    EXPECT_FALSE(flying->gameObject()->isDestroyRequested());
    // Loading now would put a second arrow on the pivot while the first is still in flight. The
    // pick-up only raises the allowance and leaves loading to the shot cycle.
    EXPECT_TRUE(arrowsOnPivot().empty());

    ASSERT_TRUE(runUntil([&] { return arbalet->canShoot(); }));
    EXPECT_TRUE(flying->hasLanded);
    ASSERT_NE(arbalet->currentArrow(), nullptr) << "the shot cycle loads against the raised allowance";
    // Three allowed minus one shot leaves 2, the same result as when the pick-up comes after
    // landing.
    EXPECT_EQ(arrowsText(), "2");
    fire();
    EXPECT_EQ(arbalet->ArrowsShot(), 2);
}

TEST_F(PowerUpKindsTest, CoinsRaiseTheBalanceAndTheTextsAtOnce) {
    AppData::setCurrentMoney(40);
    auto* p = pickUp<AddMoneyPowerUp>("Coin");
    p->value = 25;
    p->UsePowerUp();
    EXPECT_EQ(AppData::currentMoney(), 65);
    EXPECT_EQ(ui->MainCoinsText->text(), "65$");
    EXPECT_EQ(count(soundsPlayed(), "CoinPick"), 1);
    EXPECT_TRUE(p->gameObject()->isDestroyRequested());
}

TEST_F(PowerUpKindsTest, ThePickEffectOutlivesThePickUpForItsDuration) {
    auto* coin = pickUp<AddMoneyPowerUp>("Coin");
    coin->gameObject()->transform().setPosition({1, 4, 5});
    ParticleSystem* fx = effectIn(*coin, 0.5f);
    coin->pickParticle = fx;
    coin->UsePowerUp();
    EXPECT_EQ(fx->gameObject()->parent(), nullptr);
    // Detaching keeps the world position: the pick-up's {1, 4, 5} plus the local offset of 0.3 in
    // y.
    EXPECT_EQ(fx->transform()->position(), (Vector3{1, 4.3f, 5})) << "detached where it was";
    EXPECT_EQ(fx->playCount(), 1);
    EXPECT_NE(fx->getComponent<SelfDestruct>(), nullptr);

    // The reference turns false once the component is destroyed, so it can be tested after a raw
    // pointer would dangle.
    Ref<ParticleSystem> ref = fx;
    rt.runFrame();
    EXPECT_TRUE(ref) << "the pick-up went, its effect stays";
    // Together with the frame above this makes 30 frames, exactly the effect's half second.
    for (int i = 0; i < 29; ++i) rt.runFrame();
    EXPECT_FALSE(ref) << "gone once its main duration has run";

    // Without an effect nothing is played and nothing is detached.
    auto* bare = arrowsPickUp(1);
    SceneObject* child = scene.createObject("Model", bare->gameObject());
    bare->UsePowerUp();
    EXPECT_EQ(child->parent(), bare->gameObject());
}

TEST_F(PowerUpKindsTest, RemovalTakesTheParentAndItsSiblingsWhenAsked) {
    SceneObject* root = scene.createObject("Bundle", powerUps);
    SceneObject* sibling = scene.createObject("Glow", root);
    auto* p = scene.createObject("Trigger", root)->addComponent<AddMoneyPowerUp>();
    // With this flag the request goes to the parent, so a sibling that knows nothing of the
    // pick-up is removed as well.
    p->DestroyParent = true;
    p->UsePowerUp();
    EXPECT_TRUE(root->isDestroyRequested());
    rt.runFrame();
    EXPECT_TRUE(powerUps->children().empty());
    (void)sibling;
}

TEST_F(PowerUpKindsTest, SlowMotionLastsItsDurationInRealTimeAndThePickUpStaysUntilThen) {
    auto* slow = pickUp<SlowMotionPowerUp>("Slow");
    const std::shared_ptr<Component> keep = slow->shared_from_this();  // readable once its object is gone
    EXPECT_TRUE(slow->useUnsclaedTime) << "forced on when created";
    slow->duration = 2;
    slow->timeScale = 0.25f;
    slow->UsePowerUp();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    EXPECT_TRUE(slow->timerRoutine.running());
    // At a time scale of 0.25 these 1.9 real seconds are only 0.475 scaled ones; a timer on scaled
    // time would need 8 real seconds to finish.
    runRealSeconds(1.9f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    EXPECT_FALSE(slow->gameObject()->isDestroyRequested());
    runRealSeconds(0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(slow->timerRoutine.valid());
    // Reading the component here is possible only because keep still owns it; its link to the
    // object is already cleared.
    EXPECT_EQ(slow->gameObject(), nullptr) << "removed when the timer ended";
    EXPECT_TRUE(powerUps->children().empty());
}

TEST_F(PowerUpKindsTest, TwoSlowMotionsInARowEachEndWithNormalSpeed) {
    auto* first = pickUp<SlowMotionPowerUp>("First");
    auto* second = pickUp<SlowMotionPowerUp>("Second");
    first->duration = 1;
    second->duration = 2;
    first->timeScale = second->timeScale = 0.5f;
    first->UsePowerUp();
    runRealSeconds(0.5f);
    // The second starts at 0.5 s and lasts 2 s, so it ends at 2.5 s, while the first ends at 1 s
    // and resets the speed without regard to it.
    second->UsePowerUp();
    runRealSeconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the first timer's end restores normal speed";
    // A different scale is set on purpose: speed is already normal, so without this the second
    // timer's reset could not be observed.
    Time::setTimeScale(0.3f);
    runRealSeconds(1.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "and so does the second's";
}

TEST_F(PowerUpKindsTest, SlowMotionOutlastsAResetOfTheLevel) {
    auto* slow = pickUp<SlowMotionPowerUp>("Slow");
    slow->duration = 1;
    slow->timeScale = 0.5f;
    slow->UsePowerUp();
    gm->ResetManager();
    rt.runFrame();
    EXPECT_TRUE(powerUps->children().empty()) << "the reset cleared the holder";
    // The pick-up's object is gone by now, yet its timer goes on and still restores the speed,
    // because it doesn't run on that object.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    runRealSeconds(1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(PowerUpKindsTest, TheScalerGrowsShrinksAndRemovesItsObject) {
    SceneObject* o = scene.createObject("PickUp", powerUps);
    auto* fx = o->addComponent<PowerUpScalerEffect>();
    fx->maxScale = {2, 2, 2};
    fx->BornDuration = 0.5f;
    fx->DeathDuration = 1.0f;
    Ref<SceneObject> ref = o;
    rt.runFrame();  // first frame: starts at nothing
    EXPECT_LT(o->transform().localScale().x, 0.5f);
    float largest = 0;
    int frames = 1;
    // The counter starts at 1 for the frame already run, so at the end it equals the number of
    // frames the object lived. The object is read only while the reference holds, and the cap of
    // 200 ends the loop if it is never removed.
    for (; ref && frames < 200; ++frames) {
        largest = std::max(largest, o->transform().localScale().x);
        rt.runFrame();
    }
    EXPECT_FLOAT_EQ(largest, 2.0f);
    // No hold phase: gone after born + death (90 frames), plus the frames the waits take to notice.
    EXPECT_FALSE(ref);
    EXPECT_GE(frames, 90);
    EXPECT_LE(frames, 93);

    // Destroyed early, its tween is killed and writes nothing more.
    SceneObject* early = scene.createObject("Early", powerUps);
    auto* e = early->addComponent<PowerUpScalerEffect>();
    e->maxScale = {1, 1, 1};
    e->BornDuration = 1;
    e->DeathDuration = 1;
    rt.runFrame();
    // The tween handle is copied out because the component that holds it is about to be destroyed.
    Tween grow = e->tween;
    EXPECT_TRUE(grow.active());
    scene.destroy(early);
    rt.runFrame();
    EXPECT_FALSE(grow.active());
    // Inactive but not completed tells a killed tween from one that simply reached its end.
    EXPECT_FALSE(grow.completed());
}

}  // namespace
}  // namespace testgame
