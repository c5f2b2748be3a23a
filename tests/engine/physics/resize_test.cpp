// A collider whose size follows its object's scale (a pick-up shrinking away and growing back) keeps
// its Bullet object: contacts, separations and queries follow the size of every step.
#include "physics_fixture.h"

namespace {

using namespace physics_fixture;

TEST_F(PhysicsTest, AColliderFollowsItsScaleStepByStep) {
    // The pick-up: a static trigger ball of radius 0.5 x scale at the origin; the climber's hand, a
    // kinematic trigger ball of radius 0.25 whose centre is 1 away, touches it while the scale is above 1.5.
    SceneObject* pickup = object("pickup", Vector3::zero());
    sphere(pickup, 0.5f, true);
    SceneObject* hand = triggerBall("hand", {1, 0, 0});
    auto* heard = hand->getComponent<ContactProbe>();

    auto scaleTo = [&](float s) {
        pickup->transform().setLocalScale({s, s, s});
        frames(1);
    };
    scaleTo(2.0f);
    ASSERT_EQ(heard->triggers.size(), 1u) << "touching at twice the size";
    scaleTo(1.95f);  // both new and alone, they started parked; the change brings them into Bullet
    const int objects = world().stats().bulletObjects;
    ASSERT_EQ(objects, 2);

    for (float s = 1.9f; s > 0.3f; s -= 0.1f) scaleTo(s);  // shrinks away: the pair separates
    EXPECT_EQ(world().stats().touchingPairs, 0);
    EXPECT_EQ(world().stats().bulletObjects, objects);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({-5, 0, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.point.x, -0.5f * pickup->transform().localScale().x, 1e-4f)
        << "queries see the small one";

    int touchedAt = 0;
    for (int i = 1; i <= 20 && touchedAt == 0; ++i) {
        scaleTo(0.3f + 0.1f * float(i));
        if (heard->triggers.size() == 2u) touchedAt = i;
    }
    // The ball reaches the hand once 0.5 x scale + 0.25 >= 1: scale 1.5, at i = 12.
    EXPECT_EQ(touchedAt, 12) << "entered again as soon as it grew into the hand";
    EXPECT_EQ(heard->triggers.back()->gameObject(), pickup);
}

}  // namespace
