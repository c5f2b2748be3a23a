// The crossbow: swipe aiming inside its limits, the automatic sweep, arming, firing and reloading.
#include "game/crossbow/crossbow_fixture.h"

#include <cmath>

#include "platform/time.h"

namespace testgame {
namespace {

class ArbaletTest : public CrossbowFixture {
  protected:
    // Session started and armed, finger down at `at` (that frame run).
    void armAndPress(Vector2 at = {500, 500}) {
        // The start frame has to finish before the finger goes down, because the crossbow is armed
        // only at the end of it.
        startSessionFrame();
        rt.pointerDown(at);
        rt.runFrame();
    }
};

// One swipe and the turn it should cause. dx and dy are pixels, with dy positive down the screen;
// the rates are degrees per second, positive yaw to the right and positive pitch downward.
struct SwipeCase {
    const char* what;
    float dx, dy, sensitivity, yawRate, pitchRate;
};

class ArbaletSwipeTest : public ArbaletTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(ArbaletSwipeTest, OneFrameOfSwipeTurnsAtAFixedRateOncePastTheThreshold) {
    const SwipeCase& c = GetParam();
    buildRig();
    arbalet->RotationSensitivity = c.sensitivity;
    armAndPress();
    EXPECT_EQ(anchor->transform().rotation(), Quaternion::identity()) << "the press frame turns nothing";
    // Screen y grows upward, so dy is subtracted: a dy of 6 moves the finger from 500 to 494.
    rt.pointerMove({500 + c.dx, 500 - c.dy});
    rt.runFrame();
    const Vector3 e = anchor->transform().eulerAngles();
    const float dt = 1.0f / 60.0f;
    // The rate is per second and only one frame has run, so 30 gives 30 / 60 = 0.5 degrees. A turn
    // to the left reads back as 359.5, which signedAngle turns into -0.5.
    EXPECT_NEAR(signedAngle(e.y), c.yawRate * dt, 1e-4);
    EXPECT_NEAR(signedAngle(e.x), c.pitchRate * dt, 1e-4);
}

// The threshold is 5 pixels on each axis and must be exceeded: the first case moves about 7 pixels
// diagonally, yet neither axis passes 5. In the last case the sensitivity of 120 is cut to the
// rig's maximum of 60, and both axes turn in the same frame.
INSTANTIATE_TEST_SUITE_P(Swipes, ArbaletSwipeTest,
                         ::testing::Values(SwipeCase{"exactly the threshold", 5, -5, 30, 0, 0},
                                           SwipeCase{"one pixel more", 6, 0, 30, 30, 0},
                                           SwipeCase{"a fast swipe turns no faster", 300, 0, 30, 30, 0},
                                           SwipeCase{"left", -6, 0, 30, -30, 0},
                                           SwipeCase{"finger down the screen drops the aim", 0, 6, 30, 0, 30},
                                           SwipeCase{"finger up raises it", 0, -6, 30, 0, -30},
                                           SwipeCase{"sensitivity above the cap", 6, 6, 120, 60, 60}));

TEST_F(ArbaletTest, LimitsCompareSignedAnglesAndRollNeverSurvivesAHeldFrame) {
    buildRig();
    // The 25 degrees of roll are there to be removed: the press frame alone, without any swipe,
    // must bring them back to 0.
    anchor->transform().setEulerAngles({350, 0, 25});  // pitch -10: inside (-20, 30)
    armAndPress();
    Vector3 e = anchor->transform().eulerAngles();
    EXPECT_NEAR(e.x, 350, 1e-3) << "350 counts as -10, not as beyond 30";
    // Wraps the roll into a range around 0, so a tiny negative roll read as 359.999 counts as
    // -0.001.
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0, 1e-3) << "roll forced to 0";

    // Keep raising the aim: it stops at -20, read back as 340.
    for (int i = 0; i < 120; ++i) {
        // Each step of 10 pixels passes the threshold and raises the aim by 0.5 degrees, so going
        // from -10 to -20 takes about 20 frames. The other 100 push against the limit, and the
        // check inside the loop catches an overshoot in any single frame.
        rt.pointerMove({500, 500 + 10.0f * float(i + 1)});
        rt.runFrame();
        const float pitch = anchor->transform().eulerAngles().x;
        ASSERT_TRUE(pitch >= 340 - 1e-3 || pitch <= 30 + 1e-3) << pitch;
    }
    EXPECT_NEAR(anchor->transform().eulerAngles().x, 340, 1e-3);
}

TEST_F(ArbaletTest, AutomaticYawSweepIgnoresHorizontalSwipesAndFollowsGameTime) {
    buildRig();
    SceneObject* toggleObject = scene.createObject("YAuto");
    arbalet->YAutoToggle = toggleObject->addComponent<Toggle>();
    arbalet->YAutoToggle->setIsOn(true);
    arbalet->XAutoToggle = scene.createObject("XAuto")->addComponent<Toggle>();
    arbalet->XAutoToggle->setIsOn(false);
    armAndPress();
    for (int i = 0; i < 200; ++i) {
        // At 20 pixels a frame these swipes would drive the anchor to its 40 degree yaw limit if
        // they counted. The sweep turns the crossbow object instead, so the anchor's local yaw has
        // to be read to tell the two apart.
        rt.pointerMove({500 + 20.0f * float(i + 1), 500});
        rt.runFrame();
    }
    EXPECT_NEAR(signedAngle(anchor->transform().localEulerAngles().y), 0, 1e-2) << "swipes turn no yaw";
    // The crossbow's own object: Ymin + triangle(t × speed, 80), t being the last frame's game time.
    const float v = (Time::time()) * arbalet->autoRotateSpeed;
    // For example, at 5 s and speed 20, v is 100, so tri is 80 - |100 - 80| = 60 and the yaw is
    // -40 + 60 = 20. The sweep goes up for 80 degrees and back down for the next 80.
    const float tri = 80 - std::abs(std::fmod(v, 160.0f) - 80);
    EXPECT_NEAR(signedAngle(crossbowObject->transform().eulerAngles().y), -40 + tri, 1e-2);
}

TEST_F(ArbaletTest, InactiveSessionNeitherAimsNorFires) {
    buildRig();
    // The session was never started, so this full press, long swipe and release must leave both
    // the aim and the arrow count alone.
    rt.pointerDown({500, 500});
    rt.runFrame();
    rt.pointerMove({900, 100});
    rt.runFrame();
    rt.pointerUp();
    rt.runFrame();
    EXPECT_EQ(anchor->transform().rotation(), Quaternion::identity());
    EXPECT_EQ(arbalet->ArrowsShot(), 0);
    EXPECT_FALSE(arbalet->canShoot());
}

TEST_F(ArbaletTest, ReleaseInTheStartFrameDoesNotFireAndOneFrameLaterDoes) {
    buildRig();
    // The finger is already down before the session starts, so its release falls in the start
    // frame, ahead of the arming at that frame's end.
    rt.pointerDown({540, 600});
    rt.runFrame();
    startSessionFrame(/*releaseToo=*/true);
    EXPECT_EQ(arbalet->ArrowsShot(), 0);
    EXPECT_TRUE(arbalet->canShoot()) << "armed at the end of the start frame";
    ui->currentArrowsText->setText("stale");
    tap();
    EXPECT_EQ(arbalet->ArrowsShot(), 1);
    EXPECT_FALSE(arbalet->canShoot());
    EXPECT_EQ(throwsPlayed(), 1);
    EXPECT_EQ(muzzle->playCount(), 1);
    EXPECT_NE(ui->currentArrowsText->text(), "stale") << "the shot refreshed the HUD's arrow count";
}

TEST_F(ArbaletTest, ReleasesDuringAFlightAndAfterTheLastArrowDoNothing) {
    buildRig();
    // Set before the session starts, so that the second shot is the last one.
    gm->currentLevel()->arrowCount = 2;
    startSessionFrame();
    tap();
    Arrow* first = arbalet->currentArrow();
    ASSERT_NE(first, nullptr);
    tap();  // still flying
    EXPECT_EQ(arbalet->ArrowsShot(), 1);
    EXPECT_EQ(arbalet->currentArrow(), first);

    // The crossbow arms again only after the arrow in flight has landed, so this wait covers the
    // rest of the flight and the reload.
    ASSERT_TRUE(runUntil([&] { return arbalet->canShoot(); }));
    EXPECT_TRUE(first->hasLanded);
    ASSERT_EQ(arrowsOnPivot().size(), 1u) << "the next arrow is loaded";
    tap();
    // With both arrows spent canShoot still becomes true, so it does not tell whether an arrow is
    // left; the last tap below has to be refused on the arrow count.
    ASSERT_TRUE(runUntil([&] { return arbalet->canShoot(); }));
    EXPECT_EQ(arbalet->ArrowsShot(), 2);
    rt.runFrame();
    EXPECT_EQ(arbalet->currentArrow(), nullptr);
    EXPECT_TRUE(arrowsOnPivot().empty()) << "no arrow sits on the crossbow after the last one";
    EXPECT_FALSE(prediction->points.empty()) << "the preview still shows: the crossbow can shoot";

    // The two earlier shots already raised these counters, so the refused tap is measured against
    // their present values.
    const int throws = throwsPlayed(), muzzles = muzzle->playCount();
    tap();
    EXPECT_EQ(arbalet->ArrowsShot(), 2);
    EXPECT_EQ(throwsPlayed(), throws);
    EXPECT_EQ(muzzle->playCount(), muzzles);
}

TEST_F(ArbaletTest, SkinsComeFromTheShopSelectionAlignedWithThePreviewStart) {
    buildRig();
    // The anchor is turned so that the rotation check means something: an arrow left at identity
    // would not match the start of a path that points 30 degrees to the side.
    anchor->transform().setEulerAngles({0, 30, 0});
    AppData::setCurrentLevel(1);
    shop->shopTabs.find(shopTabsTypes::Arrow)->setLastSelectedItemIndex(1);
    arbalet->RespawnArbalet();
    rt.runFrame();
    ASSERT_NE(arbalet->currentArrow(), nullptr);
    EXPECT_EQ(arbalet->currentArrow()->gameObject()->name(), "SkinItem1_1");
    EXPECT_EQ(arbalet->currentArrow()->transform()->rotation(), path->rotationAtDistance(0));
    ASSERT_NE(arbalet->crossbowVisual.get(), nullptr);
    EXPECT_EQ(arbalet->crossbowVisual->name(), "SkinItem2_0");
    // The arrow loaded by buildRig has been replaced, not joined by the new one.
    EXPECT_EQ(arrowsOnPivot().size(), 1u);
}

TEST_F(ArbaletTest, LandingPointIsThePathPointNearestTheWallAheadOrThePivot) {
    buildRig();
    // The wall is centred at z 9 and 2 deep, so its front face is at z 8. Straight ahead of the
    // crossbow at height 1 that gives the point {0, 1, 8}.
    EXPECT_EQ(arbalet->FindLandingPoint(), path->closestPointTo({0, 1, 8}));
    // With nothing left ahead to hit, the method falls back to the pivot's position. The frames
    // let the wall go before the query.
    scene.destroy(wall);
    rt.runFrame();
    rt.runFrame();
    EXPECT_EQ(arbalet->FindLandingPoint(), pivot->transform().position());
}

}  // namespace
}  // namespace testgame
