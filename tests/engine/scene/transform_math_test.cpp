// Euler conventions, vector equality and transform arithmetic.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "platform/math.h"
#include "platform/scene.h"

using namespace platform;

namespace {

// Pins down the conventions that rotations, vectors and transforms share: angles in degrees read
// back from 0 up to 360, a fixed rotation order, and equality within a small distance. The first
// tests work on plain values; the last two need a runtime because transforms belong to scene
// objects. Vector and rotation comparisons go through the library's own operators, so the equality
// test underpins the others.
TEST(MathTest, EulerReadBackLiesInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, -20}, {30, 45, 340}},
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 370, 0}, {10, 10, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

TEST(MathTest, EulerRoundTripsThroughTheRotation) {
    // The uneven steps sample 10 by 9 by 8 combinations. The rotations are compared instead of the
    // angles, since different angle triples can describe the same rotation.
    for (float x = -170; x <= 170; x += 37)
        for (float y = -170; y <= 170; y += 41)
            for (float z = -170; z <= 170; z += 43) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                EXPECT_TRUE(Quaternion::Euler(q.eulerAngles()) == q) << x << "," << y << "," << z;
            }
    // Straight up or down: the angles are ambiguous but the rotation must survive.
    const Quaternion up = Quaternion::Euler(90, 30, 10);
    EXPECT_TRUE(Quaternion::Euler(up.eulerAngles()) == up);
    const Quaternion down = Quaternion::Euler(-90, 30, 10);
    EXPECT_TRUE(Quaternion::Euler(down.eulerAngles()) == down);
}

TEST(MathTest, RotationOrderIsRollThenPitchThenYaw) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down (left-handed, y up).
    EXPECT_EQ(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    EXPECT_EQ(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    // Roll first: the up vector rolls towards -x, then yaw 90 carries -x to +z.
    EXPECT_EQ(Quaternion::Euler(0, 90, 90) * Vector3::up(), (Vector3{0, 0, 1}));
}

TEST(MathTest, VectorEqualityUsesTheSquaredDistanceThreshold) {
    // The two offsets have squared lengths of 9.9e-11 and 1.1e-10, so the limit must lie between
    // them.
    const float justBelow = std::sqrt(9.9e-11f);
    const float justAbove = std::sqrt(1.1e-10f);
    EXPECT_TRUE((Vector3{0, 0, 0}) == (Vector3{justBelow, 0, 0}));
    EXPECT_FALSE((Vector3{0, 0, 0}) == (Vector3{justAbove, 0, 0}));
}

TEST(TransformTest, LocalRotateComposesAfterTheCurrentRotation) {
    engine::Runtime rt;
    SceneObject* o = rt.scene().createObject("o");
    o->transform().setRotation(Quaternion::Euler(0, 90, 0));
    o->transform().rotate({-10, 0, 0});  // local pitch up
    const Vector3 e = o->transform().eulerAngles();
    EXPECT_NEAR(e.x, 350, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    // This tells local from world rotation: after the yaw, forward lies along the world x axis, so
    // a turn about that axis would leave its height at 0 instead of sin 10°, about 0.17.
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
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved by
    // the parent's (1, 0, 0).
    EXPECT_EQ(child->transform().position(), (Vector3{3, 0, 0}));
    EXPECT_EQ(child->transform().lossyScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(child->transform().forward(), Vector3::right());
    child->transform().setPosition({1, 4, 0});
    // The reverse path: (1, 4, 0) less the parent's position is (0, 4, 0), which the yaw leaves
    // alone and the scale halves.
    EXPECT_EQ(child->transform().localPosition(), (Vector3{0, 2, 0}));
    EXPECT_EQ(parent->transform().inverseTransformPoint(child->transform().position()), (Vector3{0, 2, 0}));
    child->transform().lookAt({1, 4, 10});
    EXPECT_EQ(child->transform().forward(), Vector3::forward());
}

}  // namespace
