// The shark's patrol and lunge, and the scrolling water.
#include <algorithm>

#include "game/hazards/hazards_fixture.h"
#include "game/hazards/shark.h"
#include "game/hazards/water.h"

namespace testgame {
namespace {

// Runs a shark and a scrolling water surface in a real scene, frame by frame, and compares
// transforms and texture offsets with values worked out by hand. Both helpers build the object
// inactive, fill in the component's fields and only then activate it, since activation is where
// the component reads them. The expected numbers rest on a frame step of 1/60 second, so 60 frames
// make one second of patrol or scrolling.
class SharkTest : public HazardsFixture {
  protected:
    Shark* makeShark() {
        SceneObject* left = scene.createObject("Left");
        left->transform().setPosition({-3, 0, 2});
        SceneObject* right = scene.createObject("Right");
        right->transform().setPosition({4, 0, 2});
        SceneObject* o = scene.createObject("Shark");
        // The shark must stay inactive until both points and the duration are set, because
        // activation alone starts the first leg, with no frame run in between. The shark itself
        // stays at the origin, while the points lie at z 2.
        o->setActive(false);
        auto* shark = o->addComponent<Shark>();
        shark->firstPoint = left;
        shark->SecondPoint = right;
        shark->moveDuration = 1.0f;
        o->setActive(true);
        return shark;
    }
    float yaw(const Shark* s) const { return s->transform()->eulerAngles().y; }
};

TEST_F(SharkTest, PatrolsBetweenThePointsTurningAtEachEnd) {
    Shark* shark = makeShark();
    EXPECT_TRUE(shark->tween.active()) << "the first leg starts on creation";
    float lowest = 0, highest = 0;
    // With one second per leg, frames 30, 90 and 150 fall in the middle of the first, second and
    // third legs, well away from the turns, so the yaw checks don't depend on the exact turning
    // frame.
    for (int frame = 1; frame <= 150; ++frame) {
        rt.runFrame();
        const float x = shark->transform()->position().x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        if (frame == 30) {
            EXPECT_NEAR(yaw(shark), 0, 0.01f) << "first leg, facing as placed";
        }
        if (frame == 90) {
            EXPECT_NEAR(yaw(shark), 180, 0.01f) << "turned at the first point";
        }
    }
    EXPECT_NEAR(lowest, -3, 1e-3f);
    EXPECT_NEAR(highest, 4, 1e-3f);
    EXPECT_NEAR(yaw(shark), 0, 0.01f) << "turned back at the second point";
    EXPECT_EQ(shark->transform()->position().z, 0) << "only x moves";
}

TEST_F(SharkTest, ASecondLungeCancelsTheFirstFromWhereTheSharkIsAndThePatrolNeverResumes) {
    Shark* shark = makeShark();
    SceneObject* first = scene.createObject("First");
    first->transform().setPosition({0, 10, 0});
    SceneObject* second = scene.createObject("Second");
    second->transform().setPosition({5, -2, 8});
    rt.runFrames(10);

    shark->MoveToTarget(*first);
    first->transform().setPosition({0, 50, 0});  // the lunge does not follow its target
    rt.runFrames(30);
    const Vector3 midway = shark->transform()->position();
    // Had the lunge followed its target to y 50, half a second would have carried the shark well
    // past 10.
    EXPECT_GT(midway.y, 1);
    EXPECT_LT(midway.y, 10);

    shark->MoveToTarget(*second);
    const Vector3 towards = (Vector3{5, -2, 8} - midway).normalized();
    EXPECT_NEAR(Vector3::Dot(shark->transform()->forward(), towards), 1, 1e-4f) << "faces the new target";
    rt.runFrames(1);
    // A single frame's step shows the direction of motion. If the first tween were still writing,
    // or the second had started from another place, the step would not line up with the new
    // target.
    const Vector3 step = shark->transform()->position() - midway;
    EXPECT_GT(Vector3::Dot(step.normalized(), towards), 0.999f)
        << "starts from where the first lunge left it";
    rt.runFrames(130);
    EXPECT_EQ(shark->transform()->position(), (Vector3{5, -2, 8}));
    EXPECT_FALSE(shark->tween.active());
    const Quaternion facing = shark->transform()->rotation();
    // 240 frames would cover four patrol legs, enough for a leftover patrol callback to move or
    // turn the shark.
    rt.runFrames(240);
    EXPECT_EQ(shark->transform()->position(), (Vector3{5, -2, 8}));
    EXPECT_TRUE(shark->transform()->rotation() == facing) << "no patrol turns after a lunge";
}

class WaterTest : public HazardsFixture {
  protected:
    Water* makeWater(Vector2 direction, float speed) {
        SceneObject* o = scene.createObject("Water");
        o->setActive(false);
        auto* w = o->addComponent<Water>();
        w->WaterMaterial = material;
        w->direction = direction;
        w->speed = speed;
        o->setActive(true);
        return w;
    }
    // The fixture holds its own pointer to the material, so the offset can still be read after the
    // water is destroyed.
    MaterialPtr material = std::make_shared<Material>("Lava");
};

TEST_F(WaterTest, ScrollsTheSharedOffsetAlongTheUnitDirectionAndRestoresItWhenDestroyed) {
    Water* w = makeWater({3, 4}, 0.5f);
    // Activation writes the unit vector back into the field: {3, 4} has length 5 and becomes {0.6,
    // 0.8}. One second at speed 0.5 then scrolls by {0.3, 0.4}.
    EXPECT_EQ(w->direction, (Vector2{0.6f, 0.8f}));
    rt.runFrames(60);
    EXPECT_EQ(material->mainTextureOffset(), (Vector2{0.3f, 0.4f}));
    scene.destroy(w->gameObject());
    // Destruction is carried out during the next frame, so the offset is checked only after it; w
    // must not be used from here on.
    rt.runFrame();
    EXPECT_EQ(material->mainTextureOffset(), (Vector2{0, 0}));
}

TEST_F(WaterTest, AZeroDirectionStaysStill) {
    Water* w = makeWater({0, 0}, 2.0f);
    rt.runFrames(30);
    // Dividing by a zero length would give NaN, which fails these comparisons. The speed is
    // non-zero, so only the direction can keep the water still.
    EXPECT_EQ(w->direction.x, 0.0f);
    EXPECT_EQ(w->direction.y, 0.0f);
    EXPECT_EQ(material->mainTextureOffset(), (Vector2{0, 0}));
}

}  // namespace
}  // namespace testgame
