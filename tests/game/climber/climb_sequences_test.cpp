// The timed climb sequences: waits on the animation events, arrival, coins, the wrong jump's flight and
// the final climb to the win.
#include "game/climber/climber_fixture.h"

#include "platform/time.h"

namespace testgame {
namespace {

// Every test begins with the climber freshly spawned, the game active and the arrow allowance at
// its default of ten.
class ClimbSequencesTest : public ClimberFixture {
  protected:
    void SetUp() override { buildClimber(); }

    // Lands an arrow at an offset from the hands and runs frames until the climb to it has ended,
    // so callers start out hanging with one ClimbCoins payment made. The target is worked out
    // before landing because the hands pivot moves during the climb.
    Vector3 climbToFirstHold(Vector3 fromHands = {0, 2, 0}) {
        const Vector3 p = c->handsPivot() + fromHands;
        land(stuckArrow(p));
        // Both conditions are needed: the climb starts in a later frame update, so idle() alone
        // could pass before it began, and hangsAt(p) alone would pass while the hang time still
        // runs.
        EXPECT_TRUE(runUntil([&] { return idle() && hangsAt(p); }));
        return p;
    }
};

TEST_F(ClimbSequencesTest, ClimbWaitsForThePullUpUnlessItWasLeftSet) {
    for (bool leftSet : {false, true}) {
        SCOPED_TRACE(leftSet ? "pull-up flag left set" : "waits for the event");
        const Vector3 start = climbToFirstHold();
        // The hold is about 2.06 away, between the minimum of 0.5 and the maximum of 3, so it
        // counts as a proper jump.
        const Vector3 p = start + Vector3{0.5f, 2, 0};
        c->pullUpDone = leftSet;
        land(stuckArrow(p));
        rt.runFrame();  // the frame update starts the climb
        // Half of 0.2 s is 6 frames, too early for the clip's event. A climber still at the old
        // hold is waiting for it; one that has left found the flag already set.
        runSeconds(PullUpAt * 0.5f);
        EXPECT_EQ(hangsAt(start), !leftSet);
        ASSERT_TRUE(runUntil([&] { return hangsAt(p); }));
        // The clip still raises its event after a wait that passed early, leaving the flag set again.
        if (!leftSet) {
            // A wait that ended on the event clears the flag, so the next climb has to wait again.
            EXPECT_FALSE(c->pullUpDone);
        }
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        EXPECT_TRUE(hangsAt(p)) << "pinned there through the hang time";
        // Readies the climber for the second pass, whose first hold is measured from wherever the
        // hands are by then.
        obs->OnReset();
        c->isOnGround = true;
    }
}

TEST_F(ClimbSequencesTest, AHoldAlreadyAtTheHandsArrivesAtOnce) {
    climbToFirstHold();
    const std::int64_t before = money();
    // With the flag already set and the target at the hands, there is nothing to wait for and no
    // distance to cover. The routine is started by hand, so isClimbing is set here too.
    c->pullUpDone = true;
    c->isClimbing = true;
    obs->ClimbRoutine = obs->startRoutine(obs->Climb(c->handsPivot()));
    EXPECT_EQ(money(), before + ClimbCoins) << "arrival ran inside the start";
    // One play belongs to the first hold and one to this arrival.
    EXPECT_EQ(c->HangParticle->playCount(), 2);
}

TEST_F(ClimbSequencesTest, CoinsStoredAtArrivalSurviveADeathInTheHangTime) {
    land(arrowFromHands({0, 2, 0}));
    // Coins are paid before the routine ends, so stopping at the payment puts the death inside the
    // hang time.
    ASSERT_TRUE(runUntil([&] { return money() == ClimbCoins; }));
    EXPECT_TRUE(obs->ClimbRoutine.running()) << "still in the hang time";
    c->die = true;
    runSeconds(HangTime * 2);
    EXPECT_EQ(money(), ClimbCoins);
    EXPECT_FALSE(gm->gameActive);
    EXPECT_TRUE(overPanel->activeSelf());
}

TEST_F(ClimbSequencesTest, WrongJumpFliesStraightThenFalls) {
    const Vector3 start = climbToFirstHold();
    // Four units straight up is one more than the longest jump allowed, which makes this a wrong
    // jump.
    land(stuckArrow(start + Vector3{0, MaxJumpDistance + 1, 0}));
    ASSERT_TRUE(c->WrongJump);
    ASSERT_TRUE(runUntil([&] { return c->rb->velocity().sqrMagnitude() > 0; }));
    EXPECT_FALSE(c->rb->useGravity());
    EXPECT_NEAR(c->rb->velocity().y, 5.0f, 1e-3f) << "straight up at the wrong-jump speed";
    runSeconds(0.1f);
    EXPECT_NEAR(c->rb->velocity().y, 5.0f, 1e-3f);
    EXPECT_TRUE(gm->gameActive);
    // Together with the 0.1 s above this makes 15 frames of flight, after which the straight part
    // is over and gravity has taken hold.
    runSeconds(0.15f);
    EXPECT_FALSE(c->isClimbing);
    EXPECT_TRUE(c->rb->useGravity());
    EXPECT_FALSE(gm->gameActive);
    runSeconds(2);
    // Hanging at the first hold puts the root HandsHeight below it, so a lower root means a real
    // fall.
    EXPECT_LT(c->transform()->position().y, start.y - HandsHeight) << "fell below the hold it left";
    EXPECT_EQ(money(), ClimbCoins);
    EXPECT_EQ(count(soundsPlayed(), "Fall"), 1);
}

TEST_F(ClimbSequencesTest, FinalClimbRaisesTheLevelAtArrivalThenWins) {
    const Vector3 hold = climbToFirstHold({1, 2, 0});
    // The finish lies 4 units to the side of the hold, so a climb that steered towards its x would
    // fail the check on x below.
    const Vector3 finish{-3, hold.y + 2, 0};
    c->GameFinished = {true, finish};
    rt.runFrame();
    EXPECT_TRUE(c->LastSequence);
    EXPECT_FALSE(c->GameFinished.flag);
    ASSERT_TRUE(runUntil([&] { return AppData::currentLevel() == 2; }));
    EXPECT_FALSE(gm->gameActive) << "no shot, search or fall sound after the pull-up";
    EXPECT_EQ(money(), ClimbCoins + FinishCoins);
    EXPECT_NEAR(c->handsPivot().x, hold.x, 0.02f) << "straight up from where the finish was reported";
    EXPECT_NEAR(c->handsPivot().y, finish.y, 0.02f);
    EXPECT_FALSE(wonPanel->activeSelf()) << "the win waits for the animations";
    ASSERT_TRUE(runUntil([&] { return wonPanel->activeSelf(); }));
    EXPECT_EQ(count(soundsPlayed(), "Success"), 1);
    EXPECT_NEAR(c->transform()->eulerAngles().y, 270.0f, 0.01f);
    // Checked again after the win panel opens, to show that the win does not raise the level a
    // second time.
    EXPECT_EQ(AppData::currentLevel(), 2);
}

TEST_F(ClimbSequencesTest, FinishReachedDuringAClimbWaitsForItsHangTime) {
    const Vector3 first = climbToFirstHold();
    const Vector3 second = first + Vector3{1.5f, 2, 0};
    land(stuckArrow(second));
    rt.runFrame();
    // The hands have risen about a quarter of the 2 units between the holds, so the finish is
    // reported in mid-climb.
    ASSERT_TRUE(runUntil([&] { return c->handsPivot().y > first.y + 0.5f; }));
    c->GameFinished = {true, second + Vector3{0, 3, 0}};
    rt.runFrame();
    const float xAtReport = c->transform()->position().x;  // read by the final climb in this frame's update
    // A copy is kept because the observer's own handle is cleared when the climb ends, as checked
    // after the loop.
    const RoutineHandle climb = obs->ClimbRoutine;
    ASSERT_TRUE(climb.running());
    float arrivedAt = -1;
    while (climb.running()) {
        if (arrivedAt < 0 && hangsAt(second)) arrivedAt = Time::time();
        EXPECT_LT(c->handsPivot().y, second.y + 0.02f) << "the final climb waits";
        rt.runFrame();
    }
    ASSERT_GE(arrivedAt, 0);
    // The 0.02 s of slack covers one frame at 60 frames a second.
    EXPECT_GE(Time::time() - arrivedAt, HangTime - 0.02f);
    EXPECT_FALSE(obs->ClimbRoutine.valid());
    EXPECT_TRUE(c->isClimbing) << "the search returned at once";
    ASSERT_TRUE(runUntil([&] { return wonPanel->activeSelf(); }));
    // The final climb keeps the x it read at the report, partway between the holds, although the
    // running climb carried on to the second one.
    EXPECT_NEAR(c->transform()->position().x, xAtReport, 0.02f);
}

TEST_F(ClimbSequencesTest, FinishReportedWhileFallingIsAbandoned) {
    climbToFirstHold();
    // One frame with the flag set is enough to start the fall, so the finish is reported to a
    // climber already under gravity.
    c->die = true;
    rt.runFrame();
    ASSERT_TRUE(c->rb->useGravity());
    c->GameFinished = {true, c->handsPivot() + Vector3{0, 1, 0}};
    rt.runFrame();
    EXPECT_FALSE(c->GameFinished.flag);
    // The report is taken up and the last sequence marked, yet the level and the win panel stay as
    // they were.
    EXPECT_TRUE(c->LastSequence);
    runSeconds(1.5f);
    EXPECT_EQ(AppData::currentLevel(), 1);
    EXPECT_FALSE(wonPanel->activeSelf());
}

}  // namespace
}  // namespace testgame
