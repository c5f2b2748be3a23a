// Raycasts, sphere overlaps and collider bounds of the scene's physics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_fixture.h"

using namespace platform;
using physics_fixture::PhysicsTest;

namespace {

// Asks the scene for ray hits, sphere overlaps and collider bounds and compares the answers with
// distances worked out by hand. Queries read the current transforms and enabled states, so most
// checks follow the setup directly with no frame in between. A raycast returns whether it hit and
// fills the RaycastHit passed to it, while an overlap returns the colliders in a fixed order that
// the tests compare exactly.
TEST_F(PhysicsTest, RaycastHonoursTheMaskAndHitsTriggers) {
    SceneObject* gate = object("gate", {0, 0, 5});
    gate->setLayer(3);
    BoxCollider* gateCollider = box(gate, {1, 1, 1}, true);
    SceneObject* wall = object("wall", {0, 0, 10});
    BoxCollider* wallCollider = box(wall, {4, 4, 1});

    RaycastHit hit;
    // The direction has length 3, but the distance is still in world units: the gate's face is at
    // 5 - 0.5 = 4.5.
    ASSERT_TRUE(Physics::raycast(Vector3::zero(), Vector3::forward() * 3.0f, hit));
    EXPECT_EQ(hit.collider, gateCollider);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.point, (Vector3{0, 0, 4.5f}));
    EXPECT_EQ(hit.normal, Vector3::back());

    // The mask has every bit set but the gate's layer 3, so the ray passes through the gate to the
    // wall's face at 10 - 0.5 = 9.5.
    ASSERT_TRUE(Physics::raycast(Vector3::zero(), Vector3::forward(), hit, Physics::Infinity, ~(1 << 3)));
    EXPECT_EQ(hit.collider, wallCollider);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::raycast(Vector3::zero(), Vector3::forward(), hit, Physics::Infinity, 1 << 5));
    // A miss clears the collider that the previous hit left in the same struct.
    EXPECT_EQ(hit.collider, nullptr);
    // The maximum distance of 4 ends short of the gate's face at 4.5.
    EXPECT_FALSE(Physics::raycast(Vector3::zero(), Vector3::forward(), hit, 4.0f));
    EXPECT_FALSE(Physics::raycast(Vector3::zero(), Vector3::back(), hit));
    // A ray that starts inside the gate does not hit the gate.
    ASSERT_TRUE(Physics::raycast({0, 0, 5}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, wallCollider);

    // Moving an object is seen by the next query without waiting for a step.
    gate->transform().setPosition({0, 0, 2});
    ASSERT_TRUE(Physics::raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
}

TEST_F(PhysicsTest, RaycastMeetsEachShapeAtItsSurface) {
    struct Case {
        const char* name;
        std::function<Collider*(SceneObject*)> make;
        Quaternion rotation;
        // Expected distance from the origin to the surface, for a shape centred at z = 5.
        float distance;
    };
    const Case cases[] = {
        {"sphere",
         [](SceneObject* o) {
             auto* c = o->addComponent<SphereCollider>();
             c->setRadius(1);
             return c;
         },
         Quaternion::identity(), 4.0f},
        {"capsule across the ray",
         [](SceneObject* o) {
             auto* c = o->addComponent<CapsuleCollider>();
             c->setDirection(0);
             // Lying along x, the capsule reaches 1.5 to each side, and the ray meets it at its
             // radius: 5 - 0.5 = 4.5.
             c->setHeight(3);
             return c;
         },
         Quaternion::identity(), 4.5f},
        {"capsule along the ray",
         [](SceneObject* o) {
             auto* c = o->addComponent<CapsuleCollider>();
             c->setDirection(2);
             // The height includes the round caps, so the near end is at 5 - 3 / 2 = 3.5.
             c->setHeight(3);
             return c;
         },
         Quaternion::identity(), 3.5f},
        {"box turned 45 degrees", [](SceneObject* o) { return o->addComponent<BoxCollider>(); },
         Quaternion::Euler(0, 45, 0), 5.0f - std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = object(c.name, {0, 0, 5});
        o->transform().setRotation(c.rotation);
        Collider* collider = c.make(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit));
        EXPECT_EQ(hit.collider, collider);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The turned box shows an edge to the ray. Either face beside it has a normal with z =
        // -0.707, so only z is checked.
        EXPECT_NEAR(hit.normal.z, c.rotation == Quaternion::identity() ? -1.0f : -std::sqrt(0.5f), 1e-4f);
        // Just beside the shape the ray passes by.
        EXPECT_FALSE(Physics::raycast({1.8f, 0, 0}, Vector3::forward(), hit));
        scene.destroy(o);
        // Destruction takes effect at the end of a frame. Without one, this shape would still
        // stand where the next case puts its own.
        frames(1);
    }
}

TEST_F(PhysicsTest, OverlapSphereReturnsTriggersInCreationOrder) {
    SceneObject* a = object("a", {1, 0, 0});
    Collider* ca = sphere(a, 0.5f, true);
    SceneObject* b = object("b", {-1, 0, 0});
    Collider* cb = box(b, {1, 1, 1});
    SceneObject* c = object("c", {0, 1, 0});
    Collider* cc = sphere(c, 0.5f, true);
    SceneObject* d = object("d", {0, -1, 0});
    d->setLayer(4);
    Collider* cd = box(d, {1, 1, 1});
    // Thin slab along y = x next to the sphere: its bounds reach the sphere, its shape does not.
    SceneObject* e = object("e", {1.4f, -1.4f, 0});
    e->transform().setRotation(Quaternion::Euler(0, 0, 45));
    box(e, {3, 0.1f, 1});
    SceneObject* f = object("f", {0, 0, 1.9f});
    auto* capsule = f->addComponent<CapsuleCollider>();
    capsule->setDirection(2);
    capsule->setRadius(0.2f);
    capsule->setHeight(2);  // its near cap reaches z = 0.9, just inside the sphere

    // Re-enabling the first collider must not move it behind the others.
    ca->setEnabled(false);
    ca->setEnabled(true);
    frames(1);
    EXPECT_EQ(Physics::overlapSphere(Vector3::zero(), 1.0f),
              (std::vector<Collider*>{ca, cb, cc, cd, capsule}));
    // Leaves out layer 4, and with it only the box "d"; the others keep their order.
    EXPECT_EQ(Physics::overlapSphere(Vector3::zero(), 1.0f, ~(1 << 4)),
              (std::vector<Collider*>{ca, cb, cc, capsule}));
    cc->setEnabled(false);
    EXPECT_EQ(Physics::overlapSphere(Vector3::zero(), 1.0f, 1 << 4), (std::vector<Collider*>{cd}));
    EXPECT_TRUE(Physics::overlapSphere({50, 0, 0}, 1.0f).empty());
}

TEST_F(PhysicsTest, BoundsFollowTheTransformAndGiveTheClosestPoint) {
    SceneObject* parent = object("parent", {1, 2, 3});
    parent->transform().setLocalScale({2, 2, 2});
    // The position given is in world space even with a parent: the child stands at (1, 2, 3), not
    // at twice that plus the parent's position.
    SceneObject* child = object("child", {1, 2, 3}, parent);
    BoxCollider* b = box(child, {1, 2, 3});
    // The offset is local, so the parent's scale doubles it: the centre moves from x = 1 to 1 +
    // 0.5 * 2 = 2.
    b->setCenter({0.5f, 0, 0});
    EXPECT_EQ(b->bounds().center, (Vector3{2, 2, 3}));
    EXPECT_EQ(b->bounds().size(), (Vector3{2, 4, 6}));
    // Each axis is clamped on its own: x = 10 comes back to the maximum of 3, while y and z are
    // already inside.
    EXPECT_EQ(b->closestPointOnBounds({10, 2, 3}), (Vector3{3, 2, 3}));
    EXPECT_EQ(b->closestPointOnBounds({2, 2.5f, 3}), (Vector3{2, 2.5f, 3})) << "inside: the point itself";
    EXPECT_EQ(b->bounds().min(), (Vector3{1, 0, 0}));
    EXPECT_EQ(b->bounds().max(), (Vector3{3, 4, 6}));

    child->transform().setRotation(Quaternion::Euler(0, 90, 0));  // x and z swap
    EXPECT_NEAR(b->bounds().size().x, 6.0f, 1e-4f);
    EXPECT_NEAR(b->bounds().size().z, 2.0f, 1e-4f);

    SceneObject* ball = object("ball", Vector3::zero());
    ball->transform().setLocalScale({1, 3, 2});
    auto* s = sphere(ball, 0.5f);
    // The diameter of 1 times the largest scale, 3, on all axes, so the sphere stays round.
    EXPECT_EQ(s->bounds().size(), (Vector3{3, 3, 3})) << "a sphere scales with the largest axis";
    SceneObject* pill = object("pill", Vector3::zero());
    auto* c = pill->addComponent<CapsuleCollider>();
    c->setDirection(0);
    // With the default sizes the capsule is 2 long and 1 thick, and direction 0 puts the length on
    // x.
    EXPECT_EQ(c->bounds().size(), (Vector3{2, 1, 1}));

    // Exact kind tests.
    EXPECT_TRUE(b->isBox());
    EXPECT_FALSE(s->isBox());
    EXPECT_NE(static_cast<Collider*>(b)->as<BoxCollider>(), nullptr);
    // Asking for the wrong kind gives null, so the result has to be checked before use.
    EXPECT_EQ(static_cast<Collider*>(s)->as<BoxCollider>(), nullptr);
    EXPECT_EQ(c->kind(), ColliderKind::Capsule);
}

}  // namespace
