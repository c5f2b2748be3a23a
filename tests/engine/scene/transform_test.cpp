// Transform arithmetic: local rotations and world values under scaled, rotated parents.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "platform/math.h"
#include "platform/scene.h"

using namespace platform;

namespace {

// Sets values on one side, local or world, and reads them back on the other, to pin down how
// rotations and parent transforms combine; no frame has to run for this.
TEST(TransformTest, LocalRotateComposesAfterTheCurrentRotation) {
    engine::Runtime rt;
    SceneObject* o = rt.scene().createObject("o");
    o->transform().setRotation(Quaternion::Euler(0, 90, 0));
    o->transform().rotate({-10, 0, 0});  // local pitch up
    const Vector3 e = o->transform().eulerAngles();
    // A pitch of -10 is read back as 350, not as a negative angle.
    EXPECT_NEAR(e.x, 350, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    EXPECT_NEAR(o->transform().forward().y, std::sin(10 * Deg2Rad), 1e-5);
}

TEST(TransformTest, WorldValuesFollowScaledRotatedParents) {
    engine::Runtime rt;
    SceneObject* parent = rt.scene().createObject("p");
    parent->transform().setPosition({1, 0, 0});
    parent->transform().setRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* child = rt.scene().createObject("c", parent);
    child->transform().setLocalPosition({0, 0, 1});
    // Scale, then rotation, then offset: (0,0,1) doubles to (0,0,2), the yaw of 90 turns it to
    // (2,0,0), and the parent's position makes it (3,0,0).
    EXPECT_EQ(child->transform().position(), (Vector3{3, 0, 0}));
    EXPECT_EQ(child->transform().lossyScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(child->transform().forward(), Vector3::right());
    child->transform().setPosition({1, 4, 0});
    // The way back: (1,4,0) less (1,0,0) is (0,4,0), which the yaw leaves alone and the scale
    // halves.
    EXPECT_EQ(child->transform().localPosition(), (Vector3{0, 2, 0}));
    EXPECT_EQ(parent->transform().inverseTransformPoint(child->transform().position()), (Vector3{0, 2, 0}));
    child->transform().lookAt({1, 4, 10});
    EXPECT_EQ(child->transform().forward(), Vector3::forward());
}

}  // namespace
