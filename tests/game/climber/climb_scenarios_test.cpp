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
        gm->gameData =
            std::static_pointer_cast<const GameData>(loaded->assets.find(typeid(GameData), "GameData"));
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
    static std::int64_t storedInt(std::string_view key) {
        return SettingsStore::current().getInt(std::string(key), -1);
    }

    engine::DataErrors errors;
    std::unique_ptr<engine::LoadedData> loaded;
    Character* c = nullptr;
    CharacterObserver* obs = nullptr;
};

TEST_F(ClimbScenarioTest, ARowOfHoldsUpToTheFinishWins) {
    // Up the wall to the finish band (y 11 to 12): the last hold lies inside it.
    const std::vector<Vector3> holds{
        {-1, 3, 0}, {-1.5f, 5.5f, 0}, {-1, 8, 0}, {-1.5f, 10.5f, 0}, {-1, 11.5f, 0}};
    // The last arrow is the one that reaches the finish: running out of arrows must not spoil the win.
    gm->currentLevel()->arrowCount = int(holds.size());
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

// The last arrow, wherever it ends, ends the attempt in the frame after the crossbow lets go of it when
// it gives the climber nothing to climb.
enum class Prop { None, Metal, Ground };
struct LastArrowCase {
    const char* name;
    bool hangFirst;      // one arrow to climb first, so the climber hangs at (-1, 3)
    Vector2 last;        // where the level shot meets the wall (clear of the climber's body)
    Prop prop;           // what stands in its way
    const char* reason;  // the landing rule's verdict, when it reached the wall
};

void PrintTo(const LastArrowCase& c, std::ostream* os) {
    *os << c.name;
}

class LastArrowTest : public ClimbScenarioTest, public ::testing::WithParamInterface<LastArrowCase> {};

TEST_P(LastArrowTest, EndsTheAttemptTheFrameAfterTheCrossbowLetsGo) {
    const LastArrowCase& k = GetParam();
    gm->currentLevel()->arrowCount = k.hangFirst ? 2 : 1;
    if (k.hangFirst) {
        Arrow* first = shootAt(-1, 3);
        ASSERT_TRUE(runUntil([&] { return first->hasLanded && settled(); }));
    }
    if (k.prop == Prop::Metal) {
        // On the wall's face (z = 6), where the shot meets it.
        SceneObject* plate = scene.findTemplate("Metal Plate");
        ASSERT_NE(plate, nullptr);
        scene.instantiate(*plate, {k.last.x, k.last.y, 6.0f}, Quaternion::identity());
    }
    if (k.prop == Prop::Ground) {
        SceneObject* ground = scene.createObject("Ground");
        ground->setTag(std::string(Constants::GroundTag));
        ground->setLayer(Constants::Groundlayer);
        ground->transform().setPosition({0, -0.5f, 2});
        ground->addComponent<BoxCollider>()->setSize({40, 1, 40});
    }
    Arrow* last = shootAt(k.last.x, k.last.y);
    ASSERT_NE(last, nullptr);
    const Ref<Arrow> lastRef(last);
    ASSERT_TRUE(runUntil([&] { return !arbalet->currentArrow(); }, 400));
    EXPECT_TRUE(gm->gameActive) << "not in the frame the crossbow lets go";
    EXPECT_FALSE(overPanel->activeSelf());
    rt.runFrame();
    EXPECT_FALSE(gm->gameActive);
    EXPECT_TRUE(overPanel->activeSelf());
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Fall"), 0) << "nobody fell";
    if (k.reason) {
        EXPECT_EQ(c->lastLanding.arrow.get(), last);
        EXPECT_EQ(c->lastLanding.reason, k.reason);
        EXPECT_FALSE(c->lastLanding.accepted);
    } else {
        EXPECT_TRUE(!lastRef || c->lastLanding.arrow.get() != last) << "it never reached the wall";
    }
    rt.runFrames(30);
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1) << "the fail sound plays once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastArrowTest,
    ::testing::Values(
        LastArrowCase{"RefusedBelowTheHands", true, {1, 2}, Prop::None, "refused: not above the hands"},
        LastArrowCase{"RefusedAtTheCurrentHold", true, {-1, 3.2f}, Prop::None, "refused: too close"},
        LastArrowCase{
            "RefusedTooFarFromTheGround", false, {0, 8}, Prop::None, "refused: out of reach from the ground"},
        LastArrowCase{"OverTheTopOfTheWall", false, {0, 14}, Prop::None, nullptr},
        LastArrowCase{"OffAMetalPlate", false, {0, 3}, Prop::Metal, nullptr},
        LastArrowCase{"IntoTheGround", false, {0, -0.2f}, Prop::Ground, nullptr}),
    [](const ::testing::TestParamInfo<LastArrowCase>& info) { return std::string(info.param.name); });

// A last arrow taken as a hold is climbed first; only the search after the climb ends the attempt.
TEST_F(ClimbScenarioTest, LastArrowTakenAsAHoldIsClimbedBeforeTheAttemptEnds) {
    gm->currentLevel()->arrowCount = 1;
    Arrow* only = shootAt(-1, 3);
    ASSERT_TRUE(runUntil([&] { return !arbalet->currentArrow(); }));
    EXPECT_TRUE(c->lastLanding.accepted);
    EXPECT_EQ(c->lastLanding.reason, "first climb");
    EXPECT_EQ(c->lastLanding.arrow.get(), only);
    for (int i = 0; i < 10; ++i) {
        rt.runFrame();
        EXPECT_TRUE(gm->gameActive) << "frame " << i << " of the climb";
    }
    ASSERT_TRUE(runUntil([&] { return settled(); }));
    EXPECT_FALSE(gm->gameActive);
    EXPECT_NEAR(c->handsPivot().y, 3, 0.05f) << "it climbed the last hold";
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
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
