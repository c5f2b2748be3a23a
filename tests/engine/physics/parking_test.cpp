// Sleepers far from everything awake leave Bullet's world: they must still be hit, still stop what falls on
// them, and still be found by the queries exactly as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/geometry.h"
#include "engine/physics/physics_fixture.h"

using namespace platform;
using physics_fixture::ContactProbe;
using physics_fixture::PhysicsTest;

namespace {

constexpr int ParkingFrames = 40;  // long enough for anything asleep and alone to leave Bullet

TEST_F(PhysicsTest, ParkedArrowIsHitByAFlyingOneAndStopsAFallingCrate) {
    SceneObject* wall = object("wall", {0, 0, 1});
    box(wall, {40, 40, 1});
    SceneObject* stuck = triggerBall("stuck", {0, 0, 0.5f}, 0.2f);
    SceneObject* shelf = object("shelf", {10, 0, -3});
    box(shelf, {2, 0.2f, 2});
    frames(ParkingFrames);
    ASSERT_EQ(world().stats().parked, 3) << "wall, arrow and shelf sleep with nothing awake near";
    ASSERT_EQ(stuck->getComponent<ContactProbe>()->triggers.size(), 1u);

    // An arrow flies in along z and meets the stuck one.
    SceneObject* flier = triggerBall("flier", {0, 0, -6}, 0.2f);
    auto* flierBody = flier->getComponent<Rigidbody>();
    for (int i = 1; i <= 30 && flier->getComponent<ContactProbe>()->triggers.empty(); ++i) {
        flierBody->movePosition({0, 0, -6 + 0.25f * float(i)});
        frames(1);
    }
    ASSERT_EQ(flier->getComponent<ContactProbe>()->triggers.size(), 1u);
    EXPECT_EQ(flier->getComponent<ContactProbe>()->triggers[0], stuck->getComponent<Collider>());
    EXPECT_NEAR(flier->transform().position().z, 0.25f, 1e-5f) << "hit as the balls first overlap";
    EXPECT_EQ(stuck->getComponent<ContactProbe>()->triggers.size(), 2u);

    // A crate dropped onto the parked shelf lands on it and rests there.
    SceneObject* crate = object("crate", {10, 3, -3});
    box(crate, {0.5f, 0.5f, 0.5f});
    body(crate, false, true);
    auto* crateProbe = probe(crate);
    frames(120);
    ASSERT_EQ(crateProbe->collisions.size(), 1u);
    EXPECT_EQ(crateProbe->collisions[0].collider, shelf->getComponent<Collider>());
    EXPECT_NEAR(crate->transform().position().y, 0.35f, 0.05f);
}

TEST_F(PhysicsTest, ParkedColliderMovedBetweenStepsIsFoundWhereItIsNow) {
    SceneObject* a = object("a", {0, 0, 5});
    BoxCollider* ac = box(a, {1, 1, 1});
    frames(ParkingFrames);
    ASSERT_EQ(world().stats().parked, 1);
    a->transform().setPosition({0, 3, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(Vector3::zero(), Vector3::forward(), hit));
    ASSERT_TRUE(Physics::raycast({0, 3, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, ac);
    a->setLayer(4);
    EXPECT_FALSE(Physics::raycast({0, 3, 0}, Vector3::forward(), hit, Physics::Infinity, ~(1 << 4)));
    EXPECT_EQ(Physics::overlapSphere({0, 3, 5}, 0.1f, 1 << 4).size(), 1u);
}

// Parked colliders deep in a hierarchy follow every move of an ancestor: one moved twice without being
// read in between (dirty already the second time), and one whose parked child came from elsewhere.
TEST_F(PhysicsTest, ParkedCollidersFollowTheirAncestorsEvenWhenMovedWhileDirty) {
    SceneObject* mount = object("mount", {0, 0, 0});
    SceneObject* arm = object("arm", {0, 0, 0}, mount);
    SceneObject* a = object("a", {0, 0, 5}, arm);
    BoxCollider* ac = box(a, {1, 1, 1});
    SceneObject* other = object("other", {20, 0, 0});
    SceneObject* holder = object("holder", {20, 0, 0}, other);
    SceneObject* b = object("b", {-20, 0, 5});
    BoxCollider* bc = box(b, {1, 1, 1});
    frames(ParkingFrames);
    ASSERT_EQ(world().stats().parked, 2);
    RaycastHit hit;
    for (int move = 1; move <= 3; ++move) {
        mount->transform().setPosition({0, 1.0f * float(move), 0});
        mount->transform().setPosition({0, 2.0f * float(move), 0});
        ASSERT_TRUE(Physics::raycast({0, 2.0f * float(move), 0}, Vector3::forward(), hit)) << "move " << move;
        EXPECT_EQ(hit.collider, ac);
        frames(ParkingFrames);
    }

    b->transform().setParent(holder);
    frames(ParkingFrames);
    ASSERT_EQ(world().stats().parked, 2);
    other->transform().setPosition({20, 4, 0});
    other->transform().setPosition({20, 7, 0});
    ASSERT_TRUE(Physics::raycast({-20, 7, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, bc);
    EXPECT_FALSE(Physics::raycast({-20, 0, 0}, Vector3::forward(), hit));
}

// A spinning coin among stuck arrows that its layer ignores leaves them parked; a wide slab rising slowly
// through them still meets each one at the very step their bounds first overlap.
TEST_F(PhysicsTest, SleepersStayParkedBesideWhatCannotMeetThemAndAreMetOnTimeByWhatCan) {
    constexpr int CoinLayer = 3, ArrowLayer = 4;
    Physics::ignoreLayerCollision(CoinLayer, ArrowLayer);
    SceneObject* coin = triggerBall("coin", {0, 0, 0}, 0.3f);
    coin->setLayer(CoinLayer);
    auto* coinBody = coin->getComponent<Rigidbody>();
    std::vector<SceneObject*> arrows;
    for (int i = 0; i < 6; ++i) {
        const float x = -1.25f + 0.5f * float(i);
        SceneObject* a = triggerBall("arrow" + std::to_string(i), {x, 0.525f + 0.1f * float(i), 0}, 0.1f);
        a->setLayer(ArrowLayer);
        arrows.push_back(a);
    }
    auto spin = [&](int frame) { coinBody->movePosition({0, 0.01f * float(frame % 2), 0}); };
    for (int f = 0; f < ParkingFrames; ++f) {
        spin(f);
        frames(1);
    }
    EXPECT_EQ(world().stats().parked, 6) << "the coin is awake beside every arrow but cannot meet one";

    // The slab's top starts at y = -1 and climbs 0.05 a step; an arrow's bottom at y0 - 0.1 lies
    // halfway between two steps, so the first overlapping step is clear-cut.
    SceneObject* slab = object("slab", {0, -3, 0});
    box(slab, {40, 4, 4}, true);
    auto* slabBody = body(slab, true);
    std::vector<int> metAt(arrows.size(), -1);
    for (int step = 1; step <= 60; ++step) {
        spin(step);
        slabBody->movePosition({0, -3 + 0.05f * float(step), 0});
        frames(1);
        for (std::size_t i = 0; i < arrows.size(); ++i)
            if (metAt[i] < 0 && !arrows[i]->getComponent<ContactProbe>()->triggers.empty()) metAt[i] = step;
    }
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        const float bottom = arrows[i]->transform().position().y - 0.1f;
        const int expected = int(std::ceil((bottom + 1.0f) / 0.05f));
        EXPECT_EQ(metAt[i], expected) << arrows[i]->name();
    }
    for (Collider* c : coin->getComponent<ContactProbe>()->triggers) EXPECT_EQ(c->gameObject(), slab);
}

// What the queries answered before colliders could be parked: every collider, in creation order.
struct BruteForce {
    std::vector<Collider*> colliders;  // creation order

    bool raycast(Vector3 o, Vector3 d, int mask, Collider*& best, float& bestT) const {
        const Vector3 dir = d.normalized();
        best = nullptr;
        bestT = 1e30f;
        for (Collider* c : colliders) {
            if (!((std::uint32_t(mask) >> c->gameObject()->layer()) & 1u)) continue;
            const engine::WorldShape s = engine::computeWorldShape(*c, c->gameObject()->transform());
            float t = 0;
            Vector3 n;
            if (!engine::rayShape(s, o, dir, bestT, t, n)) continue;
            if (best && !(t < bestT)) continue;
            best = c;
            bestT = t;
        }
        return best != nullptr;
    }
    std::vector<Collider*> overlap(Vector3 c, float r, int mask) const {
        std::vector<Collider*> out;
        for (Collider* col : colliders) {
            if (!((std::uint32_t(mask) >> col->gameObject()->layer()) & 1u)) continue;
            const engine::WorldShape s = engine::computeWorldShape(*col, col->gameObject()->transform());
            // Bounds first, as the queries do: a box inside the sphere holds its shape.
            const float nx = std::max({s.aabbMin.x - c.x, 0.0f, c.x - s.aabbMax.x});
            const float ny = std::max({s.aabbMin.y - c.y, 0.0f, c.y - s.aabbMax.y});
            const float nz = std::max({s.aabbMin.z - c.z, 0.0f, c.z - s.aabbMax.z});
            if (nx * nx + ny * ny + nz * nz > r * r) continue;
            const float fx = std::max(c.x - s.aabbMin.x, s.aabbMax.x - c.x);
            const float fy = std::max(c.y - s.aabbMin.y, s.aabbMax.y - c.y);
            const float fz = std::max(c.z - s.aabbMin.z, s.aabbMax.z - c.z);
            if (fx * fx + fy * fy + fz * fz <= r * r || engine::sphereTouchesShape(s, c, r))
                out.push_back(col);
        }
        return out;
    }
};

TEST_F(PhysicsTest, QueriesOverParkedAndAwakeCollidersMatchEveryColliderInOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    BruteForce all;
    std::vector<Rigidbody*> movers;
    for (int i = 0; i < 300; ++i) {
        // Coarse positions, so that ties between colliders happen.
        SceneObject* o = object("c" + std::to_string(i), {std::round(u(rng) * 8), std::round(u(rng) * 8),
                                                          std::round(u(rng) * 4) * 0.5f});
        o->setLayer(i % 3);
        o->transform().setRotation(Quaternion::Euler(0, 0, i % 4 == 0 ? 30.0f * u(rng) : 0.0f));
        const int kind = i % 3;
        if (kind == 0) all.colliders.push_back(box(o, {0.5f + std::abs(u(rng)), 1, 0.5f}, i % 2 == 0));
        if (kind == 1) all.colliders.push_back(sphere(o, 0.3f + 0.3f * std::abs(u(rng)), i % 2 == 0));
        if (kind == 2) {
            auto* cap = o->addComponent<CapsuleCollider>();
            cap->setRadius(0.25f);
            cap->setHeight(1.5f);
            all.colliders.push_back(cap);
        }
        if (i % 10 == 0) movers.push_back(body(o, true));
    }
    for (int round = 0; round < 4; ++round) {
        for (std::size_t m = 0; m < movers.size(); ++m)
            if ((m + std::size_t(round)) % 3 == 0)
                movers[m]->movePosition(movers[m]->position() + Vector3{u(rng), u(rng), 0});
        frames(round == 0 ? ParkingFrames : 1);
        ASSERT_GT(world().stats().parked, 50);
        for (int q = 0; q < 200; ++q) {
            const Vector3 o{u(rng) * 10, u(rng) * 10, -5};
            const Vector3 d{std::round(u(rng) * 2) * 0.5f, std::round(u(rng) * 2) * 0.5f, 1};
            // All layers, all but one, or one alone (which skips whole parts of the parked tree).
            const int mask = q % 4 == 0 ? ~(1 << (q % 3)) : q % 4 == 1 ? 1 << (q % 3) : Physics::AllLayers;
            Collider* expected = nullptr;
            float expectedT = 0;
            const bool expectHit = all.raycast(o, d, mask, expected, expectedT);
            RaycastHit hit;
            ASSERT_EQ(Physics::raycast(o, d, hit, Physics::Infinity, mask), expectHit) << q;
            if (expectHit) {
                EXPECT_EQ(hit.collider, expected) << q;
                EXPECT_EQ(hit.distance, expectedT) << q;
            }
            const Vector3 c{u(rng) * 8, u(rng) * 8, u(rng) * 2};
            const float r = q % 20 == 0 ? 100.0f : 0.5f + 2 * std::abs(u(rng));
            EXPECT_EQ(Physics::overlapSphere(c, r, mask), all.overlap(c, r, mask)) << q;
        }
    }
}

}  // namespace
