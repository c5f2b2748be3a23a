// Euler conventions and vector equality.
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace platform;

namespace {

TEST(MathTest, EulerReadBackLiesInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},  {{30, 45, -20}, {30, 45, 340}},
        {{0, 0, 0}, {0, 0, 0}},     {{10, 370, 0}, {10, 10, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

TEST(MathTest, EulerRoundTripsThroughTheRotation) {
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
    const float justBelow = std::sqrt(9.9e-11f);
    const float justAbove = std::sqrt(1.1e-10f);
    EXPECT_TRUE((Vector3{0, 0, 0}) == (Vector3{justBelow, 0, 0}));
    EXPECT_FALSE((Vector3{0, 0, 0}) == (Vector3{justAbove, 0, 0}));
}

}  // namespace
