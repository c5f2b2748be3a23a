// New colliders that nothing awake can meet start parked: their first look at their pairs is taken
// without Bullet, and must find what Bullet finds, or leave the pair to Bullet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_fixture.h"

using namespace platform;
using physics_fixture::ContactProbe;
using physics_fixture::journal;
using physics_fixture::PhysicsTest;

namespace {

struct Case {
    const char* name;
    Vector3 at;         // the new trigger's place; the wall spans z 0.5-1.5, x and y -2-2
    Vector3 turn;       // its rotation, in degrees
    int shape;          // 0 sphere r 0.2, 1 box 0.1 x 0.1 x 0.8, 2 capsule r 0.1 h 0.8 along z
    bool parkedAtOnce;  // the test settles it for sure
    bool touches;       // as Bullet finds it
};

const Case Cases[] = {
    {"sphere deep in the wall", {0, 0, 0.6f}, {}, 0, true, true},
    {"sphere well in front", {0, 0, 0.1f}, {}, 0, true, false},
    {"sphere just touching the face", {0, 0, 0.3f}, {}, 0, false, true},
    {"sphere off the rounded corner", {2.1f, 2.1f, 0.4f}, {}, 0, true, false},
    {"box through the face", {0, 0, 0.4f}, {}, 1, true, true},
    {"box turned, half in", {1, 1, 0.3f}, {30, 40, 0}, 1, true, true},
    {"box in front, apart", {0, 0, -0.3f}, {}, 1, true, false},
    {"box past the edge", {2.1f, 0, 1}, {}, 1, true, false},
    {"capsule through the face", {0, 0, 0.3f}, {}, 2, true, true},
    {"capsule lying in front", {0, 0, 0.3f}, {90, 0, 0}, 2, true, false},
    {"capsule tip at the face", {0, 0, 0.1f}, {}, 2, false, true},
};

// Two copies of a case far apart in one scene: the wall, then the case's trigger on a kinematic body.
// Beside the first a dynamic ball floats, so that there the trigger starts in Bullet as every new
// collider did before; the second stands alone. Each copy's events are told apart by its names.
class FreshTest : public PhysicsTest {
  protected:
    void make(const Case& c, const std::string& tag, Vector3 offset, bool awake) {
        SceneObject* wall = object("wall" + tag, offset + Vector3{0, 0, 1});
        box(wall, {4, 4, 1});
        probe(wall);
        SceneObject* o = object("new" + tag, offset + c.at);
        o->transform().setRotation(Quaternion::Euler(c.turn));
        if (c.shape == 0) sphere(o, 0.2f, true);
        if (c.shape == 1) box(o, {0.1f, 0.1f, 0.8f}, true);
        if (c.shape == 2) {
            auto* cap = o->addComponent<CapsuleCollider>();
            cap->setRadius(0.1f);
            cap->setHeight(0.8f);
            cap->setDirection(2);
            cap->setIsTrigger(true);
        }
        body(o, true);
        probe(o);
        if (!awake) return;
        SceneObject* ball = object("ball" + tag, offset + c.at + Vector3{0, 0, -0.9f});
        sphere(ball, 0.1f);
        body(ball, false)->setConstraints(RigidbodyConstraints::FreezeAll);
    }
    // The journal's lines of one copy, without its tag.
    static std::vector<std::string> linesOf(const std::string& tag) {
        std::vector<std::string> out;
        for (std::string line : journal()) {
            if (line.find(tag) == std::string::npos) continue;
            for (std::size_t at; (at = line.find(tag)) != std::string::npos;) line.erase(at, tag.size());
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(FreshTest, ANewColliderParkedAtOnceHearsWhatBulletWouldHaveFound) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        journal().clear();
        const std::string tag = std::string(" ") + c.name;
        make(c, tag + " in Bullet", {0, 0, 0}, true);
        make(c, tag + " alone", {100, 0, 0}, false);
        const int parkedBefore = world().stats().parked;
        frames(1);
        // Alone, the wall and the trigger are parked at once when every pair is settled for sure.
        EXPECT_EQ(world().stats().parked - parkedBefore, c.parkedAtOnce ? 2 : 0);
        frames(3);
        EXPECT_EQ(linesOf(tag + " alone"), linesOf(tag + " in Bullet"));
        EXPECT_EQ(linesOf(tag + " in Bullet").size(), c.touches ? 2u : 0u);
        for (SceneObject* o :
             std::vector<SceneObject*>(scene.rootObjects().begin(), scene.rootObjects().end()))
            scene.destroy(o);
        frames(1);
    }
}

// Many new bodies in one step, stuck in a wall: all parked at once with their one event each, and each
// comes back when something comes to meet it, or when it is asked to move.
TEST_F(PhysicsTest, ManyNewBodiesStartParkedAndComeBackWhenMet) {
    SceneObject* wall = object("wall", {0, 0, 1});
    box(wall, {20, 20, 1});
    auto* wallProbe = probe(wall);
    std::vector<SceneObject*> stuck;
    for (int i = 0; i < 200; ++i)
        stuck.push_back(triggerBall("stuck", {-9.5f + float(i % 20), -9.5f + float(i / 20), 0.5f}, 0.2f));
    frames(1);
    EXPECT_EQ(world().stats().parked, 201);
    EXPECT_EQ(world().stats().bulletObjects, 0);
    EXPECT_EQ(wallProbe->triggers.size(), 200u);
    for (SceneObject* o : stuck) ASSERT_EQ(o->getComponent<ContactProbe>()->triggers.size(), 1u);

    // A flier meets the third one.
    SceneObject* flier = triggerBall("flier", {-7.5f, -9.5f, -3}, 0.2f);
    auto* flierBody = flier->getComponent<Rigidbody>();
    for (int i = 1; i <= 30 && flier->getComponent<ContactProbe>()->triggers.empty(); ++i) {
        flierBody->movePosition({-7.5f, -9.5f, -3 + 0.25f * float(i)});
        frames(1);
    }
    ASSERT_EQ(flier->getComponent<ContactProbe>()->triggers.size(), 1u);
    EXPECT_EQ(flier->getComponent<ContactProbe>()->triggers[0], stuck[2]->getComponent<Collider>());
    EXPECT_EQ(stuck[2]->getComponent<ContactProbe>()->triggers.size(), 2u);

    // One asked to move onto another parked one meets it in that same step.
    stuck[5]->getComponent<Rigidbody>()->movePosition(stuck[6]->transform().position() + Vector3{0.3f, 0, 0});
    frames(1);
    ASSERT_EQ(stuck[5]->getComponent<ContactProbe>()->triggers.size(), 2u);
    EXPECT_EQ(stuck[5]->getComponent<ContactProbe>()->triggers[1], stuck[6]->getComponent<Collider>());
}

}  // namespace
