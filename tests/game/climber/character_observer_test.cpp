// The climb controller: dispatch of the recorded events, the next-hold search, the death step, reset.
#include "game/climber/climber_fixture.h"

namespace testgame {
namespace {

// Steps a built climber through frames and reads back its pose, flags, coins and sounds. Input is
// an arrow announced with `land`, an arrow merely stuck in the wall for a search to find, or a
// flag written straight on `c`. The next frame turns a landing into `ClimbRoutine`, and the search
// that ends a climb may start another. Tests about hanging begin with `climbToFirstHold`, since
// `SetUp` leaves the climber on the ground.
class CharacterObserverTest : public ClimberFixture {
  protected:
    void SetUp() override { buildClimber(); }

    /// From the ground up to a first hold `height` above the hands, then hanging idle.
    Vector3 climbToFirstHold(float height = 2.0f) {
        // Taken before the landing, because the climb moves the hands. `height` has to lie
        // strictly between MinJumpDistance and MaxJumpDistance, or the landing is refused and the
        // wait fails.
        const Vector3 p = c->handsPivot() + Vector3{0, height, 0};
        land(stuckArrow(p));
        EXPECT_TRUE(runUntil([&] { return idle() && hangsAt(p); }));
        return p;
    }
    int fallSounds() const { return count(soundsPlayed(), "Fall"); }
};

TEST_F(CharacterObserverTest, FirstLandingRunsTheFirstClimbAndTheHoldIsUsedUp) {
    const Vector3 p = c->handsPivot() + Vector3{1.5f, 2, 0};
    Arrow* a = stuckArrow(p);
    land(a);
    rt.runFrame();
    // One frame takes the recorded landing: the flag drops as the routine starts, and the hold
    // loses its arrow tag so that a later search cannot choose it again.
    EXPECT_FALSE(c->shotLanded.flag);
    EXPECT_TRUE(obs->ClimbRoutine.running());
    EXPECT_TRUE(a->gameObject()->findChild("Hold")->compareTag(Constants::UntaggedTag));
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_TRUE(hangsAt(p));
    EXPECT_FALSE(c->isOnGround);
    EXPECT_EQ(money(), ClimbCoins);
    EXPECT_EQ(c->HangParticle->playCount(), 1);
    EXPECT_TRUE(gm->gameActive) << "arrows are left: the game waits for the next shot";
}

TEST_F(CharacterObserverTest, RefusedLandingDuringAClimbIsFoundByTheNextSearch) {
    const Vector3 first = c->handsPivot() + Vector3{0, 2, 0};
    land(stuckArrow(first));
    rt.runFrame();
    const Vector3 second = first + Vector3{0.5f, 2, 0};
    Arrow* late = stuckArrow(second);
    land(late);
    EXPECT_FALSE(c->shotLanded.flag);
    EXPECT_TRUE(late->gameObject()->findChild("Hold")->compareTag(Constants::ArrowTag));
    // The climber must not count as idle between the two climbs, or this wait would stop at
    // `first` and the next check would fail.
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_TRUE(hangsAt(second));
    EXPECT_EQ(money(), 2 * ClimbCoins);
}

TEST_F(CharacterObserverTest, SearchPicksTheNearestCandidateAndTheFirstOfATie) {
    climbToFirstHold();
    const Vector3 h = c->handsPivot();
    // Equal distance left and right: the one made first (and queried first) wins.
    stuckArrow(h + Vector3{-1, 2, 0});
    // Both side offsets have length sqrt(1 + 4), about 2.24, so only the order of creation
    // separates them; swapping the two lines would change the winner.
    stuckArrow(h + Vector3{1, 2, 0});
    stuckArrow(h + Vector3{0, 2.5f, 0});                    // farther
    stuckArrow(h + Vector3{0.1f, 0, 0});                    // at hand height: never, however close
    stuckArrow(h + Vector3{0, MinJumpDistance * 0.5f, 0});  // within the minimum
    // None of these arrows was landed, so no event is recorded and the search is called by hand.
    // It starts the routine itself, before any frame runs.
    obs->SearchFroNextArrow();
    ASSERT_TRUE(obs->ClimbRoutine.running());
    ASSERT_TRUE(runUntil([&] { return hangsAt(h + Vector3{-1, 2, 0}); }));
}

TEST_F(CharacterObserverTest, NearestCandidateBeyondReachIsAWrongJumpEvenWithAReachableOne) {
    climbToFirstHold();
    const Vector3 h = c->handsPivot();
    // Measured from its far side, this arrow is nearest, but its hold point is beyond reach...
    stuckArrow(h + Vector3{0, MaxJumpDistance + 0.2f, 0});
    // ...while this one's hold point is close, its far side lies deep in the wall.
    stuckArrow(h + Vector3{0, 2, 1.5f});
    // The search settles on one candidate first and judges its reach afterwards, so the climber
    // leaps for the unreachable arrow instead of falling back to the other.
    obs->SearchFroNextArrow();
    rt.runFrame();
    EXPECT_FALSE(c->rb->isKinematic()) << "a wrong jump frees the body";
    ASSERT_TRUE(runUntil([&] { return !gm->gameActive; }));
    EXPECT_TRUE(c->rb->useGravity());
    EXPECT_EQ(money(), ClimbCoins) << "nothing for a wrong jump";
}

TEST_F(CharacterObserverTest, NoHoldLeftEndsTheGameOnlyWhenEveryArrowWasShot) {
    climbToFirstHold();
    EXPECT_TRUE(gm->gameActive);
    // The climb used up the only hold, so the arrow count now decides. `isClimbing` is set next to
    // show that a search without a result clears it.
    crossbow->setArrowsShot(gm->currentLevel()->arrowCount);
    c->isClimbing = true;
    obs->SearchFroNextArrow();
    EXPECT_FALSE(c->isClimbing);
    EXPECT_FALSE(gm->gameActive);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
}

TEST_F(CharacterObserverTest, DeathRepeatsEveryFrameButTheFallSoundPlaysOnce) {
    const Vector3 p = climbToFirstHold();
    c->die = true;
    rt.runFrame();
    EXPECT_TRUE(c->rb->useGravity()) << "died hanging: falls";
    EXPECT_FALSE(c->rb->isKinematic());
    EXPECT_FALSE(gm->gameActive);
    // A late landing starts a sequence after the death step; the next frame's death step stops it.
    c->isClimbing = false;
    land(stuckArrow(p + Vector3{0, 2, 0}));
    ASSERT_TRUE(c->shotLanded.flag);
    // Within a frame the death step comes before the landing dispatch, so the routine started here
    // lasts until the next frame.
    rt.runFrame();
    EXPECT_TRUE(obs->ClimbRoutine.running());
    rt.runFrame();
    EXPECT_FALSE(obs->ClimbRoutine.running());
    runSeconds(0.5f);
    EXPECT_EQ(fallSounds(), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
}

TEST_F(CharacterObserverTest, DeathOnTheGroundFreezesTheBody) {
    c->die = true;
    rt.runFrame();
    EXPECT_TRUE(c->rb->isKinematic());
    EXPECT_FALSE(c->rb->useGravity());
    EXPECT_EQ(fallSounds(), 1);
}

TEST_F(CharacterObserverTest, FacingTurnsOnlyTowardTheOtherSide) {
    const Vector3 x = c->transform()->position();
    const Quaternion start = c->transform()->rotation();
    obs->FixLookDirection(x + Vector3{2, 5, 0});  // ahead: already facing it
    EXPECT_TRUE(c->looksRight);
    obs->FixLookDirection(x + Vector3{0, 5, 0});  // straight above: nothing changes
    EXPECT_TRUE(c->looksRight);
    // Only the x difference counts: 2 keeps the facing, 0 leaves it alone, -2 makes a half turn
    // and 1 turns back.
    obs->FixLookDirection(x - Vector3{2, 0, 0});
    EXPECT_FALSE(c->looksRight);
    EXPECT_NEAR(Quaternion::Angle(start, c->transform()->rotation()), 180.0f, 0.01f);
    obs->FixLookDirection(x + Vector3{1, 0, 0});
    EXPECT_TRUE(c->looksRight);
    EXPECT_TRUE(start == c->transform()->rotation());
}

TEST_F(CharacterObserverTest, FellOnGroundShowsTheLandedPoseOnce) {
    c->FellOnGround = true;
    c->animator->setBool(Constants::OnGroundCharacterAnimBool, false);
    rt.runFrame();
    EXPECT_FALSE(c->FellOnGround);
    EXPECT_TRUE(c->animator->getBool(Constants::OnGroundCharacterAnimBool));
}

struct ResetCase {
    const char* name;
    bool won;
};

// The order of the cases matters: the dead one runs while the level is still 1, and the win then
// raises it to 2.
TEST_F(CharacterObserverTest, ResetReturnsADeadOrWinningClimberToTheGround) {
    for (const ResetCase& k : {ResetCase{"dead", false}, ResetCase{"winning", true}}) {
        SCOPED_TRACE(k.name);
        gm->gameActive = true;
        climbToFirstHold(1.0f + (k.won ? 1.0f : 0.0f));
        if (k.won) {
            c->GameFinished = {true, c->handsPivot() + Vector3{0, 2, 0}};
            ASSERT_TRUE(runUntil([&] { return c->finalClimbDone; }));
        } else {
            c->die = true;
            c->isOnGround = false;
            c->rb->setDrag(3);
            runSeconds(0.2f);
        }
        obs->OnReset();
        EXPECT_FALSE(obs->ClimbRoutine.valid());
        EXPECT_TRUE(c->isOnGround);
        EXPECT_FALSE(c->FellOnGround || c->isClimbing || c->die || c->WrongJump || c->pullUpDone ||
                     c->finalClimbDone || c->finalStandUpDone || c->LastSequence);
        EXPECT_TRUE(c->looksRight);
        EXPECT_FALSE(c->GameFinished.flag);
        EXPECT_FALSE(c->shotLanded.flag);
        EXPECT_TRUE(c->rb->isKinematic());
        EXPECT_FALSE(c->rb->useGravity());
        EXPECT_FLOAT_EQ(c->rb->drag(), 0.0f);
        EXPECT_TRUE(c->animator->getBool(Constants::OnGroundCharacterAnimBool));
        const Vector3 before = c->transform()->position();
        // A routine or motion that outlived the reset would show as a change of position within
        // this half second.
        runSeconds(0.5f);
        EXPECT_EQ(c->transform()->position(), before) << "nothing keeps moving it";
        EXPECT_EQ(AppData::currentLevel(), k.won ? 2 : 1);
    }
}

}  // namespace
}  // namespace testgame
