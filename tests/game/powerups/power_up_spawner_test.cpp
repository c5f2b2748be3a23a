// The spawner: the weighted draw over every r, the spot's clamps, and the routine's timing, limit,
// purge and end, on a climber with hands in front of a wall.
#include <limits>

#include "game/climber/climber_fixture.h"
#include "game/feedback/haptic_feedback_controller.h"
#include "game/powerups/add_money_power_up.h"
#include "game/powerups/power_up_placement.h"
#include "platform/time.h"

namespace testgame {
namespace {

// ---- The draw and the spot ----

std::vector<PowerUpData> weights(std::vector<int> w) {
    std::vector<PowerUpData> out;
    // The template stays empty because the draw goes by the weights alone.
    for (int p : w) out.push_back({TemplateRef{}, p});
    return out;
}

TEST(PowerUpDraw, EqualityCountsSoTheFirstEntryWinsOneDrawMore) {
    struct Case {
        std::vector<int> weights;
        std::vector<std::size_t> pickedForEachR;  // r = 0 .. sum - 1 (just r = 0 when the sum is 0)
    };
    // The pick is the first entry whose running total is at least r. For 3, 5, 2 the totals are 3,
    // 8, 10: r 0 to 3 picks the first, 4 to 8 the second, and only 9 the last, which pays for the
    // first one's extra draw.
    const Case cases[] = {
        {{5, 5}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},   // 60 % and 40 %
        {{0, 10}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // a weight of 0 still wins r = 0
        {{0, 0}, {0}},
        {{3, 5, 2}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        const auto table = weights(c.weights);
        const int sum = PowerUpProbabilitySum(table);
        std::vector<std::size_t> picked;
        // Weights that are all 0 give a sum of 0, yet the draw still happens once, with r = 0.
        for (int r = 0; r < std::max(sum, 1); ++r) picked.push_back(ChoosePowerUp(table, r));
        EXPECT_EQ(picked, c.pickedForEachR) << "weights " << ::testing::PrintToString(c.weights);
    }
}

TEST(PowerUpDraw, WeightsNearTheTopOfTheIntRangeNeitherWrapTheSumNorTheRunningTotal) {
    constexpr int Top = std::numeric_limits<int>::max();
    // Plain int addition would overflow at 1 + Top. A running total that wrapped to a negative
    // number would pass over the second entry, which has to win from r = 2 up to Top - 1, the
    // largest r below the held sum.
    const auto table = weights({1, Top, Top});
    EXPECT_EQ(PowerUpProbabilitySum(table), Top) << "held at the largest int";
    EXPECT_EQ(ChoosePowerUp(table, 1), 0u);
    EXPECT_EQ(ChoosePowerUp(table, 2), 1u) << "1 + the largest int reaches 2";
    EXPECT_EQ(ChoosePowerUp(table, Top - 1), 1u);
}

TEST(PowerUpSpot, DirectionClampsAndHeights) {
    const Bounds wall({0, 10, 6}, {8, 20, 1});  // x -4 .. 4, y 0 .. 20
    const PowerUpPlacement whole{1, 0};
    struct Case {
        const char* what;
        Vector3 hands, u;
        float distance;
        PowerUpPlacement settings;
        Vector3 expected;
    };
    // The drawn z of 0.9 gives way to the hands' z of 4 before normalizing. The direction's x is
    // then about 0.148, and a distance of 5 moves the spot from x = 1 to about 1.74.
    const Vector3 tilted = Vector3{0.6f, 0, 4}.normalized();
    // The multiplier shrinks the wall's range about its centre: 0.2 leaves x -0.8 to 0.8 and y 8
    // to 12. The upper end is applied after the lowest height, so a lowest height of 15 still ends
    // at 12. The depth ignores the wall and is the hands' z less 0.2.
    const Case cases[] = {
        {"a downward draw is turned up", {0, 2, 0}, {0, -1, 0}, 3, whole, {0, 5, -0.2f}},
        {"the hands' own z is the direction's depth",
         {1, 2, 4},
         {0.6f, 0, 0.9f},
         5,
         whole,
         {1 + tilted.x * 5, 2, 3.8f}},
        {"x is kept on the wall", {3, 2, 0}, {1, 0, 0}, 5, whole, {4, 2, -0.2f}},
        {"multiplier 0 is the wall's centre", {3, 2, 0}, {1, 1, 0}, 5, {0, 0}, {0, 10, -0.2f}},
        {"a low spot is lifted to the lowest height", {0, 2, 0}, {1, 0, 0}, 1, {1, 6}, {1, 6, -0.2f}},
        {"unless the allowed range ends lower", {0, 2, 0}, {1, 0, 0}, 1, {0.2f, 15}, {0.8f, 12, -0.2f}},
        {"at the hands, 0.2 in front", {1, 3, 5}, {0.3f, 0.3f, 0.3f}, 0, whole, {1, 3, 4.8f}},
    };
    for (const Case& c : cases) {
        const Vector3 got = PowerUpSpot(c.hands, c.u, c.distance, wall, c.settings);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f) << c.what;
    }
}

// ---- The routine ----

class PowerUpSpawnerTest : public ClimberFixture {
  protected:
    // The wall spans x -4 to 4 and y 0 to 10. Equal least and greatest delays make each wait
    // exactly one second, which the timings in the tests rely on. The session is left inactive, so
    // that the routine starts with each test's own StartGame.
    void SetUp() override {
        buildClimber();
        gm->gameActive = false;
        wallObject = scene.createObject("Wall");
        wallObject->transform().setPosition({0, 5, 1});
        wallBox = wallObject->addComponent<BoxCollider>();
        wallBox->setSize({8, 10, 1});
        gm->currentLevel()->wallCollider = wallBox;
        kind = scene.createTemplate("Marker");
        data->powerUps = {{TemplateRef{"Marker", kind}, 1}};
        gm->maxPowerUpsCount = 2;
        gm->minPowerUpsDistance = 1;
        gm->maxPowerUpsDistance = 3;
        gm->minPowerUpAppearDelay = gm->maxPowerUpAppearDelay = 1;
        gm->wallLengthMultiplier = 1;
        gm->minYDeltaLength = 0;
    }
    std::size_t live() const {
        std::size_t n = 0;
        // A destroyed object can remain a child until its frame ends, so those already asked to go
        // are left out. This count may differ from the size of the PowerUps list, which can hold
        // entries whose object is gone.
        for (SceneObject* o : powerUps->children()) n += o->isDestroyRequested() ? 0 : 1;
        return n;
    }

    SceneObject* wallObject = nullptr;
    BoxCollider* wallBox = nullptr;
    SceneObject* kind = nullptr;
};

TEST_F(PowerUpSpawnerTest, TheFirstAppearsAfterOneDelayNeverAtTheStart) {
    gm->StartGame();
    EXPECT_TRUE(gm->PowerUps.empty());
    // The checks at 0.95 s and 1.05 s stand on either side of the one second delay.
    runSeconds(0.95f);
    EXPECT_TRUE(gm->PowerUps.empty());
    runSeconds(0.1f);
    ASSERT_EQ(gm->PowerUps.size(), 1u);
    EXPECT_EQ(gm->PowerUps[0]->parent(), powerUps);
}

TEST_F(PowerUpSpawnerTest, TheLimitLetsOneMoreThanItsCountExist) {
    for (int limit : {0, 2}) {
        SCOPED_TRACE(limit);
        gm->ResetManager();
        // The wall is handed over again after the reset, to the level that is current then.
        // Entries left from the round before would count towards the limit, so the list is emptied
        // as well.
        gm->currentLevel()->wallCollider = wallBox;
        rt.runFrame();
        gm->PowerUps.clear();
        gm->maxPowerUpsCount = limit;
        gm->StartGame();
        runSeconds(10);
        // A new one is refused only once the count is above the limit: with 2, the counts 0, 1 and
        // 2 each allow another, which makes three.
        EXPECT_EQ(live(), std::size_t(limit + 1));
        EXPECT_EQ(gm->PowerUps.size(), std::size_t(limit + 1));
        gm->GameOver();
        runSeconds(2);  // the old routine finds the session over and ends
    }
}

TEST_F(PowerUpSpawnerTest, AFreedPlaceIsRefilledAfterTheNextDelayAndPurgedOnlyWhileOverTheLimit) {
    gm->maxPowerUpsCount = 0;
    gm->StartGame();
    runSeconds(1.05f);
    ASSERT_EQ(live(), 1u);
    scene.destroy(powerUps->children()[0]);
    // With a limit of 0 a single entry is already over it. The purge comes soon after the
    // destruction, but a full delay must follow before the refill: nothing at 1.55 s, one at 2.15
    // s.
    runSeconds(0.5f);
    EXPECT_TRUE(gm->PowerUps.empty()) << "over the limit, the gone entry is purged";
    EXPECT_EQ(live(), 0u);
    runSeconds(0.6f);
    EXPECT_EQ(live(), 1u);

    // Under the limit nothing is purged: a gone entry stays in the list.
    gm->maxPowerUpsCount = 5;
    runSeconds(1.1f);
    ASSERT_EQ(live(), 2u);
    scene.destroy(gm->PowerUps[0].get());
    runSeconds(1.0f);
    // Two entries, one of them now gone, plus the new one make three; the gone one keeps its place
    // at the front and reads as false.
    EXPECT_EQ(gm->PowerUps.size(), 3u);
    EXPECT_FALSE(gm->PowerUps[0]);
}

TEST_F(PowerUpSpawnerTest, ASessionEndingDuringTheWaitStillGetsItsOne) {
    gm->StartGame();
    runSeconds(0.5f);
    gm->GameOver();
    runSeconds(0.6f);
    EXPECT_EQ(live(), 1u);
    // Five more seconds would have room for others, and the limit of 2 would allow them, so only
    // the end of the session can hold the count at one.
    runSeconds(5);
    EXPECT_EQ(live(), 1u) << "then the routine has ended";
}

TEST_F(PowerUpSpawnerTest, SlowMotionStretchesTheDelays) {
    Time::setTimeScale(0.5f);
    gm->StartGame();
    // runSeconds counts real time, and at half speed the one second delay takes two: none at 1.9
    // s, one at 2.1 s.
    runSeconds(1.9f);
    EXPECT_TRUE(gm->PowerUps.empty());
    runSeconds(0.2f);
    EXPECT_EQ(gm->PowerUps.size(), 1u);
    // The time scale is static, so it is put back for whatever runs next.
    Time::setTimeScale(1);
}

TEST_F(PowerUpSpawnerTest, EverySpotIsOnTheWallInFrontOfTheHands) {
    gm->maxPowerUpsCount = 20;
    gm->minPowerUpsDistance = 2;
    gm->maxPowerUpsDistance = 40;
    gm->minPowerUpAppearDelay = 0.1f;
    gm->maxPowerUpAppearDelay = 0.2f;
    // Half the wall leaves x -2 to 2 and y 2.5 to 7.5. Distances of up to 40 go far beyond that,
    // so the clamps are put to work.
    gm->wallLengthMultiplier = 0.5f;
    gm->StartGame();
    runSeconds(5);
    // Even at the longest delay of 0.2 s, five seconds hold more than 20 draws, and the limit of
    // 20 lets 21 exist.
    ASSERT_GE(gm->PowerUps.size(), 20u);
    const Vector3 h = c->handsPivot();
    for (const auto& p : gm->PowerUps) {
        const Vector3 at = p->transform().position();
        EXPECT_GE(at.x, -2.0f);
        EXPECT_LE(at.x, 2.0f);
        EXPECT_GE(at.y, std::max(h.y, 2.5f));  // never below the hands, and inside the wall's half range
        EXPECT_LE(at.y, 7.5f);
        EXPECT_FLOAT_EQ(at.z, h.z - 0.2f);
    }
}

TEST_F(PowerUpSpawnerTest, APickUpPlacedAtTheHandsIsCollectedAtOnce) {
    SceneObject* hapticsObject = scene.createObject("Haptics");
    hapticsObject->addComponent<HapticFeedbackController>();
    SceneObject* coin = scene.createTemplate("Coin");
    coin->setTag(std::string(Constants::BonusTag));
    auto* trigger = coin->addComponent<SphereCollider>();
    // The spot lies 0.2 in front of the hands even at distance 0; a radius of 0.35 reaches back
    // over that gap.
    trigger->setRadius(0.35f);
    trigger->setIsTrigger(true);
    coin->addComponent<AddMoneyPowerUp>()->value = 25;
    data->powerUps = {{TemplateRef{"Coin", coin}, 1}};
    gm->minPowerUpsDistance = gm->maxPowerUpsDistance = 0;
    gm->StartGame();
    ASSERT_TRUE(runUntil([&] { return !gm->PowerUps.empty(); }, 70));
    Ref<SphereCollider> spawned = gm->PowerUps[0]->getComponent<SphereCollider>();
    // Called inside the next frame, ahead of its physics step, to show that nothing was collected
    // in the frame of the spawn. It stays set, so a further frame in this test would meet the 25
    // and fail its check.
    rt.setInputSource([&](engine::Runtime&) { EXPECT_EQ(AppData::currentMoney(), 0); });
    rt.runFrame();
    EXPECT_EQ(AppData::currentMoney(), 25) << "touched in the next physics step";
    EXPECT_TRUE(log.contains("Haptic 1"));
    EXPECT_FALSE(spawned) << "collected and removed";

    // A pick-up whose collider is already disabled gives nothing.
    SceneObject* spent = scene.createObject("Spent");
    spent->setTag(std::string(Constants::BonusTag));
    auto* off = spent->addComponent<SphereCollider>();
    off->setEnabled(false);
    spent->addComponent<AddMoneyPowerUp>()->value = 100;
    // Called directly, with a disabled collider; the 100 must not be added and the object must
    // stay.
    c->HandleTrigger(*off);
    EXPECT_EQ(AppData::currentMoney(), 25);
    EXPECT_FALSE(spent->isDestroyRequested());
}

}  // namespace
}  // namespace testgame
