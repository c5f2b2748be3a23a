// The global time scale reaches everything driven by game time that has no test of its own elsewhere
// (physics steps, particle clocks, delayed destruction), while real time keeps its pace.
#include "engine/physics/physics_fixture.h"
#include "platform/particles.h"
#include "platform/time.h"

namespace {

using namespace physics_fixture;

class TimeScaleTest : public PhysicsTest {
  protected:
    void TearDown() override { Time::setTimeScale(1); }
};

TEST_F(TimeScaleTest, HalfSpeedHalvesPhysicsParticlesAndDelayedDestroysButNotRealTime) {
    // What one second of normal speed does...
    SceneObject* faller = object("faller", {0, 100, 0});
    sphere(faller, 0.5f);
    body(faller, false, true);
    auto* fx = object("fx", {5, 0, 0})->addComponent<ParticleSystem>();
    fx->setLoop(true);
    fx->play();
    frames(60);
    const float normalDrop = 100 - faller->transform().position().y;
    const float normalClock = fx->time();
    ASSERT_GT(normalDrop, 1.0f);

    // ...takes two seconds at half speed.
    faller->transform().setPosition({0, 100, 0});
    faller->getComponent<Rigidbody>()->setVelocity(Vector3::zero());
    fx->play();
    Ref<SceneObject> doomed = object("doomed", {9, 0, 0});
    scene.destroy(doomed.get(), 1.0f);
    Time::setTimeScale(0.5f);
    const float realStart = Time::realtimeSinceStartup(), gameStart = Time::time();
    frames(60);
    EXPECT_NEAR(100 - faller->transform().position().y, normalDrop / 4, normalDrop * 0.05f)
        << "half the game time falls a quarter as far";
    EXPECT_NEAR(fx->time(), normalClock / 2, 1e-3f);
    EXPECT_TRUE(doomed) << "one real second is half a game second";
    frames(60);
    EXPECT_NEAR(100 - faller->transform().position().y, normalDrop, normalDrop * 0.05f);
    EXPECT_NEAR(fx->time(), normalClock, 1e-3f);
    EXPECT_FALSE(doomed);
    EXPECT_NEAR(Time::realtimeSinceStartup() - realStart, 2.0f, 1e-3f);
    EXPECT_NEAR(Time::unscaledTime() - realStart, 2.0f, 1e-3f);
    EXPECT_NEAR(Time::time() - gameStart, 1.0f, 1e-3f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 60, 1e-6f);
    EXPECT_NEAR(Time::deltaTime(), 0.5f / 60, 1e-6f);
}

}  // namespace
