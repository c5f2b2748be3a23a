// Recorded plays of the shipped level 1 through the real program, headless: a win up a row of holds,
// the three ways to lose (a leap beyond reach, no arrows and no hold left, an arrow in the climber), ten
// straight shots whose last ones give nothing to climb, and a single shot followed from the crossbow to
// the wall. The scripts live in fixtures/scripts/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

using namespace program_run;

const fs::path Scripts = fs::path(HOLDFAST_FIXTURES_DIR) / "scripts";
const std::string Crossbow = "Crossbow Platform/Crossbow Rig";
const std::string Climber = "Climber Scout";

// Plays fixtures/scripts/<name>.json on the shipped data for `frames` frames; returns the dump (an
// empty array when the run failed).
json play(const std::string& name, int frames, const std::string& dumpAt = "") {
    TempDir tmp(name);
    return playShipped(tmp, frames, Scripts / (name + ".json"), dumpAt);
}

// The sound clips played since the previous snapshot, in order.
std::vector<std::string> sounds(const json& snapshot) {
    std::vector<std::string> clips;
    for (const json& e : snapshot["events"])
        if (e["kind"] == "sound" && e.contains("clip")) clips.push_back(e["clip"].get<std::string>());
    return clips;
}

bool played(const json& snapshot, const std::string& clip) {
    const std::vector<std::string> clips = sounds(snapshot);
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
}

// The shot arrows (direct children of the arrow holder) whose layer is `layer`.
std::vector<const json*> arrowsOnLayer(const json& snapshot, int layer) {
    std::vector<const json*> found;
    for (const json& o : snapshot["objects"]) {
        const std::string path = o["path"].get<std::string>();
        if (path.rfind("Arrows/", 0) == 0 && path.find('/', 7) == std::string::npos && o["layer"] == layer)
            found.push_back(&o);
    }
    return found;
}

bool anyUnder(const json& snapshot, const std::string& holder) {
    for (const json& o : snapshot["objects"])
        if (o["path"].get<std::string>().rfind(holder + "/", 0) == 0) return true;
    return false;
}

// Eight shots, each aimed a little higher than the last, while the climber works up the holds behind
// them; the climb to the eighth reaches the finish.
TEST(PlayScripts, WinClimbsEveryHoldAndEarnsItsCoins) {
    const json dump = play("win", 600);
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];

    EXPECT_EQ(panels(s), "0001");
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", 2}}));
    EXPECT_TRUE(played(s, "Success"));
    EXPECT_FALSE(played(s, "Fail"));

    // Every shot stuck in the wall and was climbed: the coins are one climb's per hold plus the finish.
    const json climber = fields(s, Climber, "Character");
    const int holds = static_cast<int>(arrowsOnLayer(s, 12).size());
    EXPECT_EQ(holds, fields(s, Crossbow, "Arbalet")["ArrowsShot"].get<int>());
    const int coins = holds * climber["CoinsAddValueForOneClimb"].get<int>() +
                      climber["CoinsAddValueForClimbDone"].get<int>();
    EXPECT_EQ(store(s, "CurrentMoney"), json({{"string", std::to_string(coins)}}));
    EXPECT_EQ(climber["die"], false);
}

TEST(PlayScripts, EachWayToLoseEndsOnTheGameOverPanel) {
    const struct {
        const char* script;
        int frames;
        bool fall;       // the climber dropped from the wall (the fall sound)
        bool wrongJump;  // it leapt for a hold beyond reach
        bool hit;        // an arrow struck it
        bool allShot;    // every arrow of the level was used
    } cases[] = {
        // One hold, then one aimed far too high: the climber leaps for it and falls.
        {"wrong_jump", 330, true, true, false, false},
        // One hold, eight shots low and to the side (below the hands), a last hold: nothing left to climb.
        {"out_of_arrows", 520, false, false, false, true},
        // One hold, then a shot aimed low, into the hanging climber.
        {"arrow_hits_climber", 230, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const json dump = play(c.script, c.frames);
        ASSERT_EQ(dump.size(), 1u);
        const json& s = dump[0];
        EXPECT_EQ(panels(s), "0010");
        EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], false);
        EXPECT_TRUE(store(s, "CurrentLevel").is_null());
        EXPECT_TRUE(played(s, "Fail"));
        EXPECT_FALSE(played(s, "Success"));
        EXPECT_EQ(played(s, "Fall"), c.fall);
        // A climber that fell lies on the ground; it never sinks through it.
        if (c.fall) {
            EXPECT_NEAR(object(s, Climber)->at("position")[1].get<float>(), 0.0f, 0.05f);
        }

        const json climber = fields(s, Climber, "Character");
        EXPECT_EQ(climber["WrongJump"], c.wrongJump);
        EXPECT_EQ(climber["die"], c.hit);
        // The arrow that struck the climber sticks in it.
        EXPECT_EQ(object(s, Climber + "/Arrow Wood Path") != nullptr, c.hit);
        const int shot = fields(s, Crossbow, "Arbalet")["ArrowsShot"].get<int>();
        const int count = fields(s, "Level 1", "LevelInfo")["arrowCount"].get<int>();
        EXPECT_EQ(shot == count, c.allShot) << shot << " of " << count;
    }
}

// Ten shots straight up without aiming, 70 frames apart: the first ones are climbed, the last ones stick
// at the hold the climber hangs from and are refused. The attempt ends the frame after the last lands.
TEST(PlayScripts, TenStraightShotsEndTheFrameAfterTheLastArrowLands) {
    TempDir tmp("ten_straight_shots");
    const json dump = playShipped(tmp, 800, Scripts / "ten_straight_shots.json", "", "--dump-lifecycle");
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];
    EXPECT_EQ(panels(s), "0010");
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(fields(s, Crossbow, "Arbalet")["ArrowsShot"], 10);
    EXPECT_EQ(fields(s, "Level 1", "LevelInfo")["arrowCount"], 10);

    const json climber = fields(s, Climber, "Character");
    EXPECT_EQ(climber["die"], false);
    EXPECT_EQ(climber["lastLandingArrow"], "Arrows/Arrow Wood Path#10");
    EXPECT_EQ(climber["lastLandingAccepted"], false);
    EXPECT_EQ(climber["lastLandingReason"], "refused: too close");
    EXPECT_LE(climber["lastLandingDistance"].get<float>(), climber["lastLandingMin"].get<float>());
    const int landed = climber["lastLandingFrame"].get<int>();

    std::vector<int> fails, shown;
    int arrowsMade = 0;
    for (const json& e : s["events"]) {
        if (e["kind"] == "sound" && e.value("clip", "") == "Fail") fails.push_back(e["frame"].get<int>());
        if (e["kind"] != "lifecycle") continue;
        if (e["event"] == "activated" && e["path"] == "Canvas/Game Over Panel")
            shown.push_back(e["frame"].get<int>());
        if (e["event"] == "created" && e["template"] == "Arrow Wood") ++arrowsMade;
    }
    EXPECT_EQ(fails, std::vector<int>{landed + 1}) << "the fail sound once, the frame after the last landing";
    EXPECT_EQ(shown, std::vector<int>{landed + 1});
    // The loaded arrow at the start (made twice by the start-up refreshes) and one after each of nine shots.
    EXPECT_GE(arrowsMade, 10);
    EXPECT_FALSE(played(s, "Fall"));
}

// One swipe up and a release: followed mid-flight (frame 32) and once it stuck (frame 80).
TEST(PlayScripts, OneShotFliesAlongItsPathAndSticksInTheWall) {
    const json dump = play("one_shot", 80, "32");
    ASSERT_EQ(dump.size(), 2u);
    const std::string flown = "Arrows/Arrow Wood Path", path = "Paths/Arrow Wood Path";
    const std::string loaded = Crossbow + "/Anchor/Pivot/Arrow Wood";

    const json& flying = dump[0];
    ASSERT_NE(object(flying, flown), nullptr);
    const json arrow = fields(flying, flown, "Arrow");
    EXPECT_EQ(arrow["hasLanded"], false);
    EXPECT_EQ(arrow["path"], path);
    EXPECT_NE(object(flying, path), nullptr);
    EXPECT_NE(fields(flying, path, "BezierPath"), nullptr);
    EXPECT_TRUE(arrowsOnLayer(flying, 12).empty());
    EXPECT_FALSE(anyUnder(flying, "Cracks"));
    // On its way: past the crossbow, short of the wall.
    const float wallFront = object(flying, "Level 1/Wall")->at("position")[2].get<float>() - 0.5f;
    const float z = object(flying, flown)->at("position")[2].get<float>();
    EXPECT_GT(z, object(flying, Crossbow + "/Anchor/Pivot")->at("position")[2].get<float>());
    EXPECT_LT(z, wallFront - 1.0f);
    EXPECT_TRUE(played(flying, "ArrowThrow1") || played(flying, "ArrowThrow2"));

    const json& stuck = dump[1];
    const json landed = fields(stuck, flown, "Arrow");
    EXPECT_EQ(landed["hasLanded"], true);
    EXPECT_TRUE(landed["path"].is_null());
    EXPECT_FALSE(anyUnder(stuck, "Paths"));
    ASSERT_EQ(arrowsOnLayer(stuck, 12).size(), 1u);
    EXPECT_EQ(arrowsOnLayer(stuck, 12)[0]->at("path"), flown);
    EXPECT_NEAR(object(stuck, flown)->at("position")[2].get<float>(), wallFront, 0.6f);
    EXPECT_TRUE(anyUnder(stuck, "Cracks"));

    const json crossbow = fields(stuck, Crossbow, "Arbalet");
    EXPECT_EQ(crossbow["ArrowsShot"], 1);
    EXPECT_EQ(crossbow["canShoot"], true);
    EXPECT_EQ(crossbow["currentArrow"], loaded);
    EXPECT_NE(object(stuck, loaded), nullptr);
    const int count = fields(stuck, "Level 1", "LevelInfo")["arrowCount"].get<int>();
    EXPECT_EQ(fields(stuck, "Canvas/In Game Panel/Arrows/Arrows Text", "Text")["text"],
              std::to_string(count - 1));
}

}  // namespace
