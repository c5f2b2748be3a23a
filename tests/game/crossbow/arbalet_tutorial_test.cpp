// The first-run aim tutorial: swing, marker, hand squeeze, and how a touch or the session's end stops it.
#include "game/crossbow/crossbow_fixture.h"

namespace testgame {
namespace {

class TutorialTest : public CrossbowFixture {
  protected:
    void buildTutorial() {
        buildRig();
        // Has to come after buildRig, which clears the flag, and before the session starts, when
        // the tutorial is launched.
        AppData::setIsFirstRun(true);
        aim = scene.createObject("Aim");
        aim->setActive(false);
        panel = scene.createObject("TutorialPanel");
        panel->setActive(false);
        hand = scene.createObject("Hand", panel);
        // Starting at 2, the multiplier of 0.5 squeezes the hand to 1. One cycle is a swing of 1 s
        // plus a pause of 0.5 s, or 90 frames.
        hand->transform().setLocalScale({2, 2, 2});
        arbalet->AimObject = aim;
        arbalet->TutorialPanel = panel;
        arbalet->HandObject = hand;
        arbalet->tutorialDestRotation = {0, 30, 0};
        arbalet->tutorialHandDestScaleMultiplier = 0.5f;
        arbalet->tutorialAnimDuration = 1;
        arbalet->tutorialResetDuration = 0.5f;
    }
    SceneObject *aim = nullptr, *panel = nullptr, *hand = nullptr;
};

TEST_F(TutorialTest, SwingsWithTheMarkerOnTheAimAndSqueezesTheHandThenRepeats) {
    buildTutorial();
    startSessionFrame();
    EXPECT_TRUE(aim->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    // The start frame counts too, making 30 frames. The yaw bounds below are wide, so they do not
    // pin the swing's easing.
    rt.runFrames(29);  // half a swing
    const float yaw = signedAngle(crossbowObject->transform().eulerAngles().y);
    EXPECT_GT(yaw, 5);
    EXPECT_LT(yaw, 30);
    EXPECT_EQ(aim->transform().position(), arbalet->FindLandingPoint());
    EXPECT_NEAR(hand->transform().localScale().x, 1, 0.05) << "squeezed during the first half";

    rt.runFrames(31);  // swing over: the hand holds, then opens during the pause
    EXPECT_NEAR(signedAngle(crossbowObject->transform().eulerAngles().y), 30, 1e-2);
    // Frame 81, still within the pause: the hand is fully open again before the cycle ends.
    rt.runFrames(20);
    EXPECT_NEAR(hand->transform().localScale().x, 2, 1e-3);
    // Frame 93 is just past the end of the cycle at 90, so the yaw has dropped from 30 to near the
    // start.
    rt.runFrames(12);  // the next cycle jumps back to the start pose
    EXPECT_LT(signedAngle(crossbowObject->transform().eulerAngles().y), 10);
    EXPECT_TRUE(aim->activeSelf());
}

TEST_F(TutorialTest, TouchClearsTheFirstRunFlagAndStopsEverythingWhereItIs) {
    buildTutorial();
    startSessionFrame();
    rt.runFrames(20);
    rt.pointerDown({540, 600});
    rt.runFrame();
    EXPECT_FALSE(AppData::isFirstRun());
    EXPECT_FALSE(aim->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(arbalet->tutorialRoutine.valid());
    // Taken about 21 frames into a swing of 60. The 60 frames that follow would carry a surviving
    // swing to its end, and a completed one would rest at 30 degrees.
    const Quaternion stopped = crossbowObject->transform().rotation();
    const Vector3 handScale = hand->transform().localScale();
    rt.runFrames(60);
    EXPECT_EQ(crossbowObject->transform().rotation(), stopped) << "the swing was killed, not completed";
    EXPECT_EQ(hand->transform().localScale(), handScale);
    // The same touch is a swipe whose release fires.
    rt.pointerUp();
    rt.runFrame();
    EXPECT_EQ(arbalet->ArrowsShot(), 1);
}

TEST_F(TutorialTest, SessionEndedWithoutATouchKeepsTheFlag) {
    buildTutorial();
    startSessionFrame();
    rt.runFrames(10);
    // Ends the session early in the first swing. Only a touch clears the flag, so the tutorial is
    // still due next time.
    gm->GameOver();
    rt.runFrame();
    EXPECT_TRUE(AppData::isFirstRun());
    EXPECT_FALSE(aim->activeSelf());
    EXPECT_FALSE(arbalet->tutorialRoutine.valid());
}

TEST_F(TutorialTest, NoTutorialOnceTheFlagIsCleared) {
    buildTutorial();
    // Clears the flag that buildTutorial set, while the session has not started yet.
    AppData::setIsFirstRun(false);
    startSessionFrame();
    rt.runFrames(10);
    EXPECT_FALSE(aim->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(crossbowObject->transform().rotation(), Quaternion::identity());
}

}  // namespace
}  // namespace testgame
