// Whole attempts on the shipped level 1 with the shipped catalogue (climber and arrow skins, clips),
// played headless: real shots from the crossbow into the wall, the climber taking them as holds, up to
// the win or one of the ways to lose. Only the crossbow rig and the HUD are built in code.
#include "game/crossbow/crossbow_fixture.h"

#include <memory>

#include "engine/data/errors.h"
#include "engine/data/loader.h"
#include "game/climber/character.h"
#include "game/climber/character_observer.h"

namespace testgame {
namespace {

class ClimbScenarioTest : public CrossbowFixture {
protected:
    void SetUp() override {
        buildRig(0);  // no test wall: the shipped level brings its own
        loaded = engine::loadData(HOLDFAST_DATA_DIR, scene, errors, {false});
        ASSERT_TRUE(errors.empty()) << errors.text();
        gm->gameData = std::static_pointer_cast<const GameData>(loaded->assets.find(typeid(GameData), "GameData"));
        ASSERT_NE(gm->gameData, nullptr);
        sound->fallSound = clip("Fall");
        sound->jumpSounds = {clip("Jump")};
        gm->ResetManager();  // the stored level is 1: the shipped level 1 with the selected climber skin
        arbalet->RespawnArbalet();
        rt.runFrame();
        ASSERT_EQ(gm->currentLevel()->gameObject()->name().rfind("Level 1", 0), 0u);
        c = dynamic_cast<Character*>(gm->character.get());
        ASSERT_NE(c, nullptr);
        obs = dynamic_cast<CharacterObserver*>(gm->characterObserver.get());
        startSessionFrame();
        rt.runFrame();
    }

    /// Raises (and slides) the crossbow so that a level shot meets the wall at (x, y), then fires once
    /// the crossbow is ready and the climber has finished what it was doing.
    Arrow* shootAt(float x, float y) {
        EXPECT_TRUE(runUntil([&] { return arbalet->canShoot() && !c->isClimbing; }));
        crossbowObject->transform().setPosition({x, y, 0});
        tap();
        Arrow* a = arbalet->currentArrow();
        EXPECT_NE(a, nullptr);
        return a;
    }

    bool settled() const { return !c->isClimbing && !obs->ClimbRoutine.valid(); }
    static std::int64_t storedInt(std::string_view key) { return SettingsStore::current().getInt(std::string(key), -1); }

    engine::DataErrors errors;
    std::unique_ptr<engine::LoadedData> loaded;
    Character* c = nullptr;
    CharacterObserver* obs = nullptr;
};

TEST_F(ClimbScenarioTest, ARowOfHoldsUpToTheFinishWins) {
    // Up the wall to the finish band (y 11 to 12): the last hold lies inside it.
    const std::vector<Vector3> holds{{-1, 3, 0}, {-1.5f, 5.5f, 0}, {-1, 8, 0}, {-1.5f, 10.5f, 0}, {-1, 11.5f, 0}};
    for (std::size_t i = 0; i < holds.size(); ++i) {
        Arrow* a = shootAt(holds[i].x, holds[i].y);
        ASSERT_TRUE(runUntil([&] { return a->hasLanded; }));
        if (i + 1 < holds.size()) {
            ASSERT_TRUE(runUntil([&] { return settled(); })) << "hold " << i;
            EXPECT_NEAR(c->handsPivot().y, holds[i].y, 0.05f);
            EXPECT_NEAR(c->handsPivot().x, holds[i].x, 0.05f);
        }
    }
    ASSERT_TRUE(runUntil([&] { return wonPanel->activeSelf(); }, 1200));
    EXPECT_EQ(AppData::currentLevel(), 2);
    EXPECT_EQ(storedInt(Constants::CurrentLevelPrefsTag), 2);
    const Character& skin = *c;
    EXPECT_EQ(AppData::currentMoney(),
              std::int64_t(holds.size()) * skin.CoinsAddValueForOneClimb + skin.CoinsAddValueForClimbDone);
    EXPECT_EQ(count(soundsPlayed(), "Success"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 0);
    EXPECT_FALSE(gm->gameActive);
    EXPECT_NEAR(c->transform()->eulerAngles().y, 270.0f, 0.01f);
    // The finish was touched mid-jump to the last hold: the final climb keeps the x of that moment.
    EXPECT_GT(c->handsPivot().x, holds[holds.size() - 2].x);
    EXPECT_LT(c->handsPivot().x, holds.back().x);
}

TEST_F(ClimbScenarioTest, AHoldBeyondReachWhileHangingIsAFatalLeap) {
    Arrow* first = shootAt(-1, 3);
    ASSERT_TRUE(runUntil([&] { return first->hasLanded && settled(); }));
    shootAt(-1, 3 + c->maxJumpDistance + 0.5f);
    ASSERT_TRUE(runUntil([&] { return overPanel->activeSelf(); }));
    EXPECT_TRUE(c->WrongJump);
    EXPECT_EQ(count(soundsPlayed(), "Fall"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
    EXPECT_EQ(AppData::currentMoney(), c->CoinsAddValueForOneClimb);
    EXPECT_EQ(AppData::currentLevel(), 1);
}

TEST_F(ClimbScenarioTest, LastArrowUsedWithNoHoldLeftLoses) {
    gm->currentLevel()->arrowCount = 2;
    Arrow* first = shootAt(-1, 3);
    ASSERT_TRUE(runUntil([&] { return first->hasLanded && settled(); }));
    EXPECT_TRUE(gm->gameActive) << "one arrow left";
    Arrow* second = shootAt(-1.5f, 5.5f);
    ASSERT_TRUE(runUntil([&] { return second->hasLanded && settled(); }));
    EXPECT_FALSE(gm->gameActive);
    EXPECT_TRUE(overPanel->activeSelf());
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fall"), 0) << "no fall: the climber still hangs";
    EXPECT_EQ(AppData::currentMoney(), 2 * c->CoinsAddValueForOneClimb);
}

TEST_F(ClimbScenarioTest, AnArrowIntoTheClimberKillsIt) {
    shootAt(c->transform()->position().x, 1);  // chest high
    ASSERT_TRUE(runUntil([&] { return c->die; }));
    rt.runFrame();
    EXPECT_TRUE(overPanel->activeSelf());
    EXPECT_TRUE(c->rb->isKinematic()) << "killed on the ground: stays where it stands";
    // The death step sets "Fall" every frame; the fall plays once and ends landed.
    EXPECT_TRUE(c->animator->isInState("Fall"));
    const float fallTime = c->animator->stateTime();
    rt.runFrames(10);
    EXPECT_GT(c->animator->stateTime(), fallTime);
    ASSERT_TRUE(runUntil([&] { return c->animator->isInState("Landed"); }, 200));
    rt.runFrames(60);
    EXPECT_TRUE(c->animator->isInState("Landed"));
    EXPECT_EQ(count(soundsPlayed(), "Fall"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
}

}  // namespace
}  // namespace testgame
