// The camera: follow moves above the climber and the victory zoom.
#include "game/session/session_fixture.h"

namespace testgame {
namespace {

// Puts the camera and its platform at known places after one frame, so that the tests can compare
// exact heights and distances.
class CameraControllerTest : public SessionFixture {
  protected:
    void SetUp() override {
        build();
        rt.runFrame();
        cam->transform()->setPosition({0, 4, -10});
        platformObject->transform().setPosition({2, 1, -8});
    }
};

TEST_F(CameraControllerTest, FollowMoveWithTheDefaultsEndsAboveTheClimber) {
    climber()->transform()->setPosition({0, 12, 0});
    cam->MoveCmaera();
    rt.runFrames(60);
    EXPECT_LT(cam->transform()->position().y, 20.0f);  // still under way after 1 of 2 seconds
    // 121 frames in all, one past the 2 seconds at 60 frames a second. Camera and platform both
    // rise by 16, from 4 to 20 and from 1 to 17, so the gap of 3 between them is kept.
    rt.runFrames(61);
    EXPECT_NEAR(cam->transform()->position().y, 20.0f, 1e-4f);
    EXPECT_NEAR(platformObject->transform().position().y, 17.0f, 1e-4f);
    EXPECT_EQ(cam->transform()->position().z, -10.0f);
    EXPECT_EQ(platformObject->transform().position().x, 2.0f);
}

TEST_F(CameraControllerTest, ResetStopsTheMovesWhereTheyAre) {
    climber()->transform()->setPosition({0, 12, 0});
    cam->MoveCmaera();
    rt.runFrames(30);
    cam->OnReset();
    // Read straight after the reset with no frame between, so a move that still ran would show up.
    // The 150 frames that follow outlast the 90 the moves had left.
    const float y = cam->transform()->position().y;
    const float py = platformObject->transform().position().y;
    rt.runFrames(150);
    EXPECT_EQ(cam->transform()->position().y, y);
    EXPECT_EQ(platformObject->transform().position().y, py);
    EXPECT_FALSE(cam->camreaTween.active());
}

TEST_F(CameraControllerTest, ZoomTravelsItsLengthInHeightAndDepthOnly) {
    climber()->transform()->setPosition({0, 6, 0});
    const Vector3 start = cam->transform()->position();
    const Quaternion startRotation = cam->transform()->rotation();
    cam->ZoomTowards({3, 7, 0});
    rt.runFrames(61);
    const Vector3 moved = cam->transform()->position() - start;
    EXPECT_NEAR(moved.magnitude(), cam->victoryZoomLength, 1e-3f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-5f);  // the climber stands at depth 0
    // It turned toward the hands while the zoom ran, and stopped turning with it.
    const Quaternion after = cam->transform()->rotation();
    EXPECT_GT(Quaternion::Angle(after, startRotation), 1.0f);
    // Compares with the rotation taken at the end of the zoom, so any later turning gives an angle
    // above 0.
    rt.runFrames(30);
    EXPECT_EQ(Quaternion::Angle(after, cam->transform()->rotation()), 0.0f);
}

}  // namespace
}  // namespace testgame
