// Colliders, bodies, contact events and the layer matrix of the scene's physics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_fixture.h"

using namespace platform;
using physics_fixture::ContactProbe;
using physics_fixture::journal;
using physics_fixture::PhysicsTest;

namespace {

// Builds small scenes of primitive colliders, advances them frame by frame, and compares poses,
// velocities and recorded contacts with values worked out from the geometry. A probe on an object
// keeps trigger and solid contacts in separate lists, and the shared journal records them as
// "receiver<other", which shows the order across objects. One frame is one physics step of 1/60 s,
// the unit behind the expected numbers. Contacts are found during a step, so a test arranges the
// scene, runs frames and only then reads the probes. To see a pair enter twice, a test must run a
// step with the pair apart in between.
TEST_F(PhysicsTest, TriggerEntersOnceOnRealTouchNotOnOverlappingBounds) {
    // A thin slab along the line y = x: its bounds fill a big square, its shape only the diagonal.
    SceneObject* wall = object("wall", Vector3::zero());
    // Turned by 45 degrees, the slab's bounds reach about (5 + 0.05) x 0.707 = 3.57 along x and y.
    // The ball at (2, -2) is inside them, yet 4 / 1.414 = 2.83 from the slab's middle plane.
    wall->transform().setRotation(Quaternion::Euler(0, 0, 45));
    BoxCollider* wallCollider = box(wall, {10, 0.1f, 1});
    auto* wallProbe = probe(wall);
    SceneObject* ball = triggerBall("ball", {2, -2, 0});
    auto* ballProbe = ball->getComponent<ContactProbe>();
    auto* rb = ball->getComponent<Rigidbody>();

    frames(3);
    ASSERT_TRUE(wallCollider->bounds().contains(ball->transform().position()));
    EXPECT_TRUE(ballProbe->triggers.empty()) << "both new and alone: parked at once, judged apart";

    rb->movePosition({1, -1, 0});  // 1.41 from the slab's middle plane: still apart
    frames(3);
    EXPECT_GE(world().stats().manifolds, 1) << "Bullet should see the pair as near";
    EXPECT_TRUE(ballProbe->triggers.empty());
    // The pose must match exactly: a kinematic move lands on its target, so the distances worked
    // out here are the ones the contact test sees.
    EXPECT_EQ(ball->transform().position(), (Vector3{1, -1, 0}));

    // 0.302 from the plane: a hair's breadth from the slab (0.05 + 0.25), close enough for Bullet to keep a
    // contact point, but at a positive distance.
    const Vector3 normal = Vector3{1, -1, 0}.normalized();
    // The normal has length 1, so scaling it by 0.302 gives the distance from the plane directly.
    // The gap left is 0.302 - 0.3 = 0.002.
    rb->movePosition(normal * 0.302f);
    frames(2);
    EXPECT_TRUE(ballProbe->triggers.empty());

    rb->movePosition({0.2f, -0.2f, 0});  // 0.28 from the plane: the ball meets the slab
    frames(1);
    ASSERT_EQ(ballProbe->triggers.size(), 1u);
    EXPECT_EQ(ballProbe->triggers[0], wallCollider);
    ASSERT_EQ(wallProbe->triggers.size(), 1u);
    EXPECT_EQ(wallProbe->triggers[0], ball->getComponent<SphereCollider>());

    frames(30);  // staying in touch fires nothing more
    EXPECT_EQ(ballProbe->triggers.size(), 1u);

    // The ball has to spend a step well apart before it returns, or the second touch would still
    // belong to the first one.
    rb->movePosition({2, -2, 0});
    frames(2);
    rb->movePosition({0.2f, -0.2f, 0});
    frames(2);
    EXPECT_EQ(ballProbe->triggers.size(), 2u) << "a pair that separated fires again";
    EXPECT_TRUE(ballProbe->collisions.empty());
}

// Checks that switching off a collider or its whole object removes it from contacts and queries
// alike, and that switching it back on lets the pair enter afresh.
TEST_F(PhysicsTest, DisabledColliderOrInactiveObjectTakesNoPart) {
    SceneObject* wall = object("wall", Vector3::zero());
    box(wall, {4, 4, 4});
    // The three balls are 1 apart with a radius of 0.25, so they cannot touch one another. Each
    // count below can come only from the wall, which spans -2 to 2 on every axis and holds them
    // all.
    SceneObject* on = triggerBall("on", {0, 0, 0});
    SceneObject* off = triggerBall("off", {0, 1, 0});
    off->getComponent<SphereCollider>()->setEnabled(false);
    SceneObject* hidden = triggerBall("hidden", {0, -1, 0});
    hidden->setActive(false);

    frames(2);
    EXPECT_EQ(on->getComponent<ContactProbe>()->triggers.size(), 1u);
    EXPECT_TRUE(off->getComponent<ContactProbe>()->triggers.empty());
    EXPECT_TRUE(hidden->getComponent<ContactProbe>()->triggers.empty());
    EXPECT_EQ(Physics::overlapSphere({0, 1, 0}, 0.1f).size(), 1u) << "only the wall, not the disabled ball";
    RaycastHit hit;  // starts inside the wall, so only the ball could be hit
    EXPECT_FALSE(Physics::raycast({0, 1, -1}, Vector3::forward(), hit)) << "the disabled ball is not hit";

    // Taking part again counts as a new touch; leaving forgets the pair.
    off->getComponent<SphereCollider>()->setEnabled(true);
    hidden->setActive(true);
    // No frame runs between enabling the collider and this ray: queries must see the change at
    // once, while the trigger events need the step that follows.
    EXPECT_TRUE(Physics::raycast({0, 1, -1}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, off->getComponent<SphereCollider>());
    frames(1);
    EXPECT_EQ(off->getComponent<ContactProbe>()->triggers.size(), 1u);
    EXPECT_EQ(hidden->getComponent<ContactProbe>()->triggers.size(), 1u);
    // One step has to run while the collider is off, so that the pair is seen to end. Enabling it
    // again then gives the second event.
    on->getComponent<SphereCollider>()->setEnabled(false);
    frames(1);
    on->getComponent<SphereCollider>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(on->getComponent<ContactProbe>()->triggers.size(), 2u);
}

// A ball whose object waits for the end of the frame to be destroyed hears of no contact; the wall it
// touches still does.
TEST_F(PhysicsTest, DoomedObjectHearsOfNoContact) {
    SceneObject* wall = object("wall", Vector3::zero());
    box(wall, {4, 4, 4});
    auto* wallProbe = probe(wall);
    SceneObject* doomed = triggerBall("doomed", {0, 0, 0});
    auto* doomedProbe = doomed->getComponent<ContactProbe>();
    // The object is gone after the frame, so the raw probe pointer must not be used then. The Ref
    // can still be tested and turns false once its target is destroyed.
    const Ref<ContactProbe> ref(doomedProbe);
    // The destruction waits for the end of the frame, so the coming step still finds the ball
    // inside the wall. The journal must hold the wall's line and no "doomed<wall".
    scene.destroy(doomed);
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal(), (std::vector<std::string>{"wall<doomed"}));
    EXPECT_EQ(wallProbe->triggers.size(), 1u);
}

// Pairs are filtered by the layers of both objects. The test changes first a layer and then the
// matrix, and expects the step after each change to use the new setting.
TEST_F(PhysicsTest, LayerMatrixDecidesWhichPairsMeet) {
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(8, 9));
    Physics::ignoreLayerCollision(8, 9);
    // The pair is set as (8, 9) and read as (9, 8), because the matrix is symmetric. The mask of
    // layer 8 must likewise have lost bit 9.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Physics::layerCollisionMask(8) & (1 << 9), 0);

    SceneObject* wall = object("wall", Vector3::zero());
    wall->setLayer(9);
    box(wall, {4, 4, 4});
    SceneObject* ball = triggerBall("ball", Vector3::zero());
    ball->setLayer(8);
    auto* p = ball->getComponent<ContactProbe>();
    frames(3);
    EXPECT_TRUE(p->triggers.empty());

    ball->setLayer(10);  // a layer that meets 9
    frames(1);
    EXPECT_EQ(p->triggers.size(), 1u);

    // Back on an ignored layer, the pair needs one step to count as parted. Without it, allowing
    // the layers again would not show up as a second event.
    ball->setLayer(8);
    frames(1);
    Physics::ignoreLayerCollision(8, 9, false);
    frames(1);
    EXPECT_EQ(p->triggers.size(), 2u) << "the matrix change lets the pair meet again";
}

// Each body shows one effect and stands 50 or more from the others, so no contact disturbs the
// numbers. The flags passed to body() are kinematic first and gravity second, and gravity is off
// when left out.
TEST_F(PhysicsTest, DynamicBodyFallsSlowsWithDragAndTakesVelocityChanges) {
    SceneObject* faller = object("faller", {0, 100, 0});
    sphere(faller, 0.5f);
    Rigidbody* fall = body(faller, false, true);
    SceneObject* dragged = object("dragged", {0, 0, 50});
    sphere(dragged, 0.5f);
    Rigidbody* drag = body(dragged, false);
    drag->setDrag(2);
    drag->setVelocity({10, 0, 0});
    SceneObject* free = object("free", {0, 0, -50});
    sphere(free, 0.5f);
    Rigidbody* coast = body(free, false);
    coast->setVelocity({10, 0, 0});
    SceneObject* heavy = object("heavy", {50, 0, 0});
    sphere(heavy, 0.5f);
    Rigidbody* kick = body(heavy, false);
    kick->setMass(5);
    SceneObject* pinned = object("pinned", {-50, 0, 0});
    sphere(pinned, 0.5f);
    Rigidbody* pin = body(pinned, false, true);
    pin->setConstraints(RigidbodyConstraints::FreezePositionY);

    EXPECT_EQ(Physics::gravity(), (Vector3{0, -9.81f, 0}));
    frames(60);
    EXPECT_NEAR(fall->velocity().y, -9.81f, 0.01f);
    // The tolerance leaves room for stepping: if velocity is updated before position, 60 steps
    // fall 9.81 x (60 x 61 / 2) / 3600 = 4.99 instead of the exact 4.905.
    EXPECT_NEAR(fall->position().y, 100.0f - 0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(coast->velocity().x, 10.0f, 1e-3f);
    // Drag divides the velocity by 1 + drag x step each frame. With drag 2 that is 1.0333 sixty
    // times over, leaving about 1.40 of the 10. Multiplying by 1 - 2/60 instead would leave about
    // 1.31, outside the tolerance.
    EXPECT_NEAR(drag->velocity().x, 10.0f / std::pow(1.0f + 2.0f / 60.0f, 60.0f), 0.01f);
    EXPECT_LT(dragged->transform().position().x, free->transform().position().x);
    EXPECT_NEAR(pinned->transform().position().y, 0.0f, 1e-5f);

    kick->addForce({0, 3, 0}, ForceMode::VelocityChange);
    // The new velocity can be read before any step has run; the position follows in the next
    // frame.
    EXPECT_NEAR(kick->velocity().y, 3.0f, 1e-5f);
    frames(1);
    EXPECT_NEAR(kick->velocity().y, 3.0f, 1e-4f) << "independent of the mass";
    EXPECT_NEAR(heavy->transform().position().y, 3.0f / 60.0f, 1e-4f);
    kick->addForce({0, 5, 0}, ForceMode::Impulse);
    frames(1);
    // An impulse is divided by the mass: 5 / 5 adds 1 to the 3 already there. The VelocityChange
    // above skipped that division.
    EXPECT_NEAR(kick->velocity().y, 4.0f, 1e-4f);

    // Made kinematic, the body stops and follows moves at the next step only.
    kick->setKinematic(true);
    kick->movePosition({50, 10, 0});
    kick->moveRotation(Quaternion::Euler(0, 90, 0));
    // Two steps have moved the body so far, one at speed 3 and one at speed 4, so it is at about
    // 0.117. The requested height of 10 must not show yet.
    EXPECT_NEAR(kick->position().y, 3.0f / 60.0f + 4.0f / 60.0f, 1e-3f);
    frames(1);
    EXPECT_EQ(kick->position(), (Vector3{50, 10, 0}));
    EXPECT_EQ(kick->rotation(), Quaternion::Euler(0, 90, 0));
    // More steps without a new target must leave the body in place: neither its old upward speed
    // nor the last move may carry on.
    frames(10);
    EXPECT_EQ(kick->position(), (Vector3{50, 10, 0}));
    EXPECT_FALSE(kick->useGravity());
}

// A solid contact is reported when it begins and not again while the bodies rest. The crate falls
// 2 units in about 0.64 s, so most of the 180 frames are spent lying on the ground.
TEST_F(PhysicsTest, RestingOnTheGroundCollidesOnce) {
    SceneObject* ground = object("ground", Vector3::zero());
    box(ground, {20, 1, 20});
    auto* groundProbe = probe(ground);
    SceneObject* crate = object("crate", {0, 3, 0});
    box(crate, {1, 1, 1});
    body(crate, false, true);
    auto* crateProbe = probe(crate);

    SceneObject* ball = object("ball", {3, 2, 0});
    sphere(ball, 0.3f);
    body(ball, false, true);
    auto* ballProbe = probe(ball);
    SceneObject* pill = object("pill", {-3, 2, 0});
    pill->transform().setRotation(Quaternion::Euler(0, 0, 90));
    pill->addComponent<CapsuleCollider>()->setRadius(0.2f);
    body(pill, false, true)->setFreezeRotation(true);
    auto* pillProbe = probe(pill);

    frames(180);
    EXPECT_EQ(ballProbe->collisions.size(), 1u);
    EXPECT_EQ(pillProbe->collisions.size(), 1u);
    // The ground's top is at 0.5. Adding the ball's radius of 0.3 gives 0.8, and the crate's half
    // height of 0.5 gives 1.0.
    EXPECT_NEAR(ball->transform().position().y, 0.8f, 0.05f);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.05f) << "it lies on the ground";
    ASSERT_EQ(crateProbe->collisions.size(), 1u);
    EXPECT_EQ(crateProbe->collisions[0].collider, ground->getComponent<BoxCollider>());
    EXPECT_NEAR(crateProbe->collisions[0].point.y, 0.5f, 0.1f);
    // One event for each of the crate, the ball and the pill; they land 3 apart and do not meet
    // each other.
    EXPECT_EQ(groundProbe->collisions.size(), 3u);
    EXPECT_TRUE(crateProbe->triggers.empty());
}

// More pairs in contact at once than Bullet's contact pools hold: the rest come from the general
// allocator and behave the same.
TEST_F(PhysicsTest, MoreContactsThanThePoolsHoldAllLand) {
    SceneObject* ground = object("ground", Vector3::zero());
    box(ground, {200, 1, 200});
    constexpr int crates = 300;
    std::vector<SceneObject*> dropped;
    std::vector<ContactProbe*> probes;
    for (int i = 0; i < crates; ++i) {
        // The crates form 15 rows of 20, spaced 2 apart and 1 wide, so neighbours never touch.
        // Crate 0 is at (-19, -15) and crate 299 at (19, 13), in x and z. Each can therefore
        // report only the ground.
        SceneObject* crate =
            object("crate", {float(i % 20) * 2.0f - 19.0f, 2.0f, float(i / 20) * 2.0f - 15.0f});
        box(crate, {1, 1, 1});
        body(crate, false, true);
        dropped.push_back(crate);
        probes.push_back(probe(crate));
    }
    frames(120);
    EXPECT_GT(world().stats().manifolds, 256) << "past the pools";
    for (int i = 0; i < crates; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probes[std::size_t(i)]->collisions.size(), 1u);
        EXPECT_NEAR(dropped[std::size_t(i)]->transform().position().y, 1.0f, 0.05f);
    }
}

// Contacts belong to the object that carries the collider, even when the body is on its parent.
// The other side is told which child collider it met.
TEST_F(PhysicsTest, EventsReachTheColliderOwnObjectAndNameTheColliderThatTouched) {
    SceneObject* wall = object("wall", {0, 0, 5});
    box(wall, {10, 10, 1});
    auto* wallProbe = probe(wall);

    // A dynamic body whose parts are on its children: a solid nose and a trigger sensor.
    SceneObject* dart = object("dart", Vector3::zero());
    Rigidbody* rb = body(dart, false);
    auto* dartProbe = probe(dart);
    SceneObject* nose = object("nose", {0, 0, 0.5f}, dart);
    box(nose, {0.2f, 0.2f, 0.2f});
    auto* noseProbe = probe(nose);
    SceneObject* sensor = object("sensor", {0, 1, 1}, dart);
    sensor->setLayer(7);
    auto* sensorCollider = sphere(sensor, 0.3f, true);
    auto* sensorProbe = probe(sensor);
    // The wall's face is at z = 4.5. The sensor's front starts at 1.3 and arrives after 3.2 / 6 =
    // 0.53 s, the nose's front starts at 0.6 and arrives after 0.65 s. Both fit into the 60
    // frames.
    rb->setVelocity({0, 0, 6});

    frames(60);
    ASSERT_EQ(sensorProbe->triggers.size(), 1u);
    EXPECT_EQ(sensorProbe->triggers[0], wall->getComponent<BoxCollider>());
    ASSERT_EQ(noseProbe->collisions.size(), 1u);
    EXPECT_EQ(noseProbe->collisions[0].collider, wall->getComponent<BoxCollider>());
    EXPECT_TRUE(dartProbe->triggers.empty() && dartProbe->collisions.empty()) << "the parent hears nothing";
    ASSERT_EQ(wallProbe->triggers.size(), 1u);
    EXPECT_EQ(wallProbe->triggers[0], sensorCollider);
    ASSERT_EQ(wallProbe->collisions.size(), 1u);
    EXPECT_EQ(wallProbe->collisions[0].collider, nose->getComponent<BoxCollider>());
    EXPECT_EQ(sensorCollider->attachedRigidbody(), rb);
    EXPECT_LT(dart->transform().position().z, 4.5f) << "the solid nose stopped at the wall";

    // A kinematic parent: the trigger on the child reports to the child alone.
    SceneObject* holder = object("holder", {20, 0, 0});
    body(holder, true);
    auto* holderProbe = probe(holder);
    SceneObject* hand = object("hand", {20, 0, 0}, holder);
    sphere(hand, 0.2f, true);
    auto* handProbe = probe(hand);
    SceneObject* post = object("post", {20, 0, 3});
    box(post, {1, 1, 1});
    frames(2);
    EXPECT_TRUE(handProbe->triggers.empty());
    // Moving the parent carries the hand along. Its front goes from z = 0.2 to 2.7, past the
    // post's face at 2.5.
    holder->getComponent<Rigidbody>()->movePosition({20, 0, 2.5f});
    frames(1);
    EXPECT_EQ(handProbe->triggers.size(), 1u);
    EXPECT_TRUE(holderProbe->triggers.empty());
}

// Events are collected before handlers run, so a handler may change colliders and bodies without
// losing what was found in the same step.
TEST_F(PhysicsTest, DeliveryFollowsCreationOrderAndSurvivesHandlersChangingThings) {
    SceneObject* wall = object("wall", Vector3::zero());
    box(wall, {10, 10, 1});
    // The names run against the creation order on purpose for the check below: sorting by name
    // would put "first" ahead and fail.
    SceneObject* second = triggerBall("second", {0, 0, -3});
    SceneObject* first = triggerBall("first", {1, 0, -3});
    // The first handler to run turns one ball's collider off and makes the other ball's body dynamic;
    // events already found in this step are still delivered.
    bool reacted = false;
    // The wall hears two events in this step, so the flag limits the changes to the first. The
    // lambda holds references to locals, which must outlive the frames below.
    probe(wall)->react = [&](Collider&) {
        if (reacted) return;
        reacted = true;
        second->getComponent<SphereCollider>()->setEnabled(false);
        first->getComponent<Rigidbody>()->setKinematic(false);
    };
    // This step runs with both balls clear of the wall, so both pairs begin together in the later
    // one.
    frames(1);
    second->getComponent<Rigidbody>()->movePosition({0, 0, 0});
    first->getComponent<Rigidbody>()->movePosition({1, 0, 0});
    frames(1);
    // The wall was made first, then "second", then "first".
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"wall<second", "wall<first", "second<wall", "first<wall"}));
    frames(5);
    EXPECT_EQ(journal().size(), 4u) << "a body turned dynamic while touching does not touch anew";
}

// Handlers change a body while its own contact is being delivered: one arrow becomes kinematic and
// stays, the other becomes solid and falls. Neither change may produce a second trigger event.
TEST_F(PhysicsTest, ArrowsFreezeInTheWallAndDropOffMetal) {
    SceneObject* wall = object("wall", {0, 0, 5});
    wall->setTag("Wall");
    box(wall, {10, 10, 1});
    SceneObject* metal = object("metal", {20, 0, 5});
    metal->setTag("Metal");
    box(metal, {10, 10, 1});
    // Arrows fly as dynamic bodies without gravity, moved along their path every frame.
    auto makeArrow = [&](const std::string& name, float x) {
        SceneObject* a = object(name, {x, 0, 0});
        body(a, false);
        auto* tip = a->addComponent<CapsuleCollider>();
        tip->setDirection(CapsuleCollider::ZAxis);
        tip->setRadius(0.05f);
        tip->setHeight(0.6f);
        tip->setIsTrigger(true);
        return a;
    };
    SceneObject* stuck = makeArrow("stuck", 0);
    SceneObject* bounced = makeArrow("bounced", 20);
    auto* stuckProbe = probe(stuck);
    stuckProbe->react = [&](Collider& other) {
        if (!other.gameObject()->compareTag("Wall")) return;
        // Turning kinematic inside the handler holds the arrow at the pose of the touch; the loop
        // below also stops moving it once its probe has heard something.
        stuck->getComponent<Rigidbody>()->setKinematic(true);
        stuck->setLayer(12);
    };
    auto* bouncedProbe = probe(bounced);
    bouncedProbe->react = [&](Collider& other) {
        if (!other.gameObject()->compareTag("Metal")) return;
        auto* rb = bounced->getComponent<Rigidbody>();
        rb->setKinematic(false);
        rb->setUseGravity(true);
        rb->setConstraints(RigidbodyConstraints::None);
        bounced->getComponent<CapsuleCollider>()->setIsTrigger(false);
        bounced->setLayer(12);
    };
    // Each frame advances an arrow by 0.2. At i = 20 the tip is at 4.0 + 0.3 = 4.3, still short;
    // at i = 21 it is at 4.5 and touches.
    for (int i = 1; i <= 40; ++i) {
        if (stuckProbe->triggers.empty())
            stuck->getComponent<Rigidbody>()->movePosition({0, 0, 0.2f * float(i)});
        if (bouncedProbe->triggers.empty())
            bounced->getComponent<Rigidbody>()->movePosition({20, 0, 0.2f * float(i)});
        frames(1);
    }
    // The tip (0.3 ahead of the arrow) reaches the wall's face at z = 4.5 once the arrow is at 4.2.
    ASSERT_EQ(stuckProbe->triggers.size(), 1u);
    EXPECT_NEAR(stuck->transform().position().z, 4.2f, 1e-4f);
    EXPECT_TRUE(stuck->getComponent<Rigidbody>()->isKinematic());
    frames(30);
    EXPECT_EQ(stuckProbe->triggers.size(), 1u);
    EXPECT_NEAR(stuck->transform().position().z, 4.2f, 1e-4f);
    EXPECT_NEAR(stuck->transform().position().y, 0.0f, 1e-5f);

    ASSERT_EQ(bouncedProbe->triggers.size(), 1u);
    // The touch comes at i = 21, leaving 19 + 30 = 49 frames of gravity. Free fall over that time
    // is about 3.3, so -2 leaves room for contact with the metal.
    EXPECT_LT(bounced->transform().position().y, -2.0f) << "the bounced arrow falls under gravity";
}

// Triggers that stay in touch must cost no awake objects, yet remain counted as touching and wake
// when moved.
TEST_F(PhysicsTest, StuckTriggersSleepUntilMoved) {
    SceneObject* wall = object("wall", {0, 0, 1});
    box(wall, {40, 40, 1});
    std::vector<SceneObject*> arrows;
    for (int i = 0; i < 50; ++i) {
        SceneObject* a =
            triggerBall("arrow" + std::to_string(i), {float(i % 10) - 5.0f, float(i / 10), 0.5f}, 0.2f);
        arrows.push_back(a);
    }
    frames(3);
    const auto s = world().stats();
    EXPECT_EQ(s.colliders, 51);
    EXPECT_EQ(s.awakeObjects, 0);
    EXPECT_EQ(s.touchingPairs, 50);
    for (SceneObject* a : arrows) EXPECT_EQ(a->getComponent<ContactProbe>()->triggers.size(), 1u);

    // A sleeping arrow that is pulled out and pushed back in touches again.
    arrows[3]->transform().setPosition({-2, 0, -3});
    frames(1);
    EXPECT_EQ(world().stats().touchingPairs, 49);
    arrows[3]->getComponent<Rigidbody>()->movePosition({-2, 0, 0.5f});
    frames(1);
    EXPECT_EQ(arrows[3]->getComponent<ContactProbe>()->triggers.size(), 2u);
    // The neighbour at x = -1 never moved, so waking arrow 3 must not make it report its contact
    // again.
    EXPECT_EQ(arrows[4]->getComponent<ContactProbe>()->triggers.size(), 1u);
}

}  // namespace

namespace {

// A NaN pose never compares equal to anything: the body's sync must still end, once per step.
TEST_F(PhysicsTest, NaNPoseOfAPartEndsTheStep) {
    SceneObject* crate = object("crate", {0, 5, 0});
    body(crate, false, true);
    SceneObject* part = object("part", {0, 0.5f, 0}, crate);
    box(part, {1, 1, 1});
    // These frames build the body with a valid part first, so the NaN arrives as a change to an
    // existing shape.
    frames(2);
    part->transform().setLocalPosition({std::nanf(""), 0, 0});
    frames(3);  // returns: the compound is rebuilt once and the pose taken as it is
    // An equality check would fail even on the right result, since NaN differs from itself.
    EXPECT_TRUE(std::isnan(part->transform().localPosition().x));
}

}  // namespace
