// The shipped game data played by the real program, headless, with a save folder of its own: what the
// player sees on the first frame, the start button, the panels' buttons, skipping a level (the level
// list wraps), the shop's cells and tabs, and a scripted climb of level 1 up to the next level and the
// shop after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const std::string StartButton = "Canvas/Start Panel/Start Button";
const std::string Shop = "Canvas/Start Panel/Shop";

// Plays the shipped data for `frames` frames with a script; returns the dump (empty when the run failed).
json play(const TempDir& tmp, int frames, const json& script, const std::string& dumpAt = "") {
    const fs::path in = tmp.path / "script.json";
    std::ofstream(in) << script.dump();
    return playShipped(tmp, frames, in, dumpAt);
}

std::string text(const json& snapshot, const std::string& path) {
    const json f = fields(snapshot, path, "Text");
    return f.is_object() ? f["text"].get<std::string>() : "<missing>";
}

int countEvents(const json& snapshot, const std::string& kind, const std::string& key,
                const std::string& value) {
    int n = 0;
    for (const json& e : snapshot["events"])
        if (e["kind"] == kind && e.contains(key) && e[key] == value) ++n;
    return n;
}

TEST(GameData, FirstFrameShowsLevelOneWithTheFreeItemsOwned) {
    TempDir tmp;
    const json dump = play(tmp, 1, json::object());
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];

    // Item 0 of every tab is free and written as owned; the priced ones are not.
    for (const char* key : {"ItemUnlockStatus00", "ItemUnlockStatus10", "ItemUnlockStatus20"})
        EXPECT_EQ(store(s, key), json({{"int", 1}})) << key;
    for (const char* key : {"ItemUnlockStatus01", "ItemUnlockStatus12", "ItemUnlockStatus22"})
        EXPECT_TRUE(store(s, key).is_null()) << key;

    EXPECT_EQ(text(s, "Canvas/HUD/Progress/Current Level/Current Level Text"), "1");
    EXPECT_EQ(text(s, "Canvas/HUD/Progress/Next Level/Next Level Text"), "2");
    EXPECT_EQ(text(s, "Canvas/HUD/Coins/Coins Text"), "0$");
    EXPECT_EQ(text(s, Shop + "/Balance"), "0$");
    EXPECT_EQ(panels(s), "1000");

    const json gm = fields(s, "Game Manager", "GameManager");
    EXPECT_EQ(gm["gameActive"], false);
    EXPECT_EQ(gm["currentLevel"], "Level 1");
    EXPECT_EQ(gm["character"], "Climber Scout");
    // The climber stands at the level's start point; the castle sits 1 above the finish.
    EXPECT_EQ(object(s, "Climber Scout")->at("position"), object(s, "Level 1/Start")->at("position"));
    EXPECT_FLOAT_EQ(object(s, "Castle")->at("position")[1].get<float>(),
                    object(s, "Level 1/Finish")->at("position")[1].get<float>() + 1.0f);
    // The free crossbow model and arrow are loaded on the crossbow's pivot.
    const json crossbow = fields(s, "Crossbow Platform/Crossbow Rig", "Arbalet");
    EXPECT_EQ(crossbow["crossbowVisual"], "Crossbow Platform/Crossbow Rig/Anchor/Pivot/Crossbow Wood");
    EXPECT_EQ(crossbow["currentArrow"], "Crossbow Platform/Crossbow Rig/Anchor/Pivot/Arrow Wood");

    // Three cells per tab; the free one selected, the others locked with their price.
    const std::string climbers = Shop + "/Pager/Strip/Climbers Page/Content/";
    EXPECT_TRUE(active(s, climbers + "Scout/Selected"));
    EXPECT_FALSE(active(s, climbers + "Scout/Locked"));
    EXPECT_TRUE(active(s, climbers + "Mason/Locked"));
    EXPECT_EQ(text(s, climbers + "Mason/Locked/Price"), "150$");
    for (const char* page : {"Arrows Page", "Crossbows Page"}) {
        int cells = 0;
        for (const json& o : s["objects"])
            if (o["path"].get<std::string>().rfind(Shop + "/Pager/Strip/" + page + "/Content/", 0) == 0 &&
                o["name"] == "Locked")
                ++cells;
        EXPECT_EQ(cells, 3) << page;
    }
    EXPECT_EQ(countEvents(s, "sound", "clip", "MainTheme"), 1);
}

TEST(GameData, StartButtonBeginsTheSession) {
    TempDir tmp;
    // The click presses in frame 3 and releases (and fires) in frame 4.
    const json dump = play(tmp, 4, {{"events", {{{"frame", 3}, {"click", StartButton}}}}}, "3");
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(fields(dump[0], "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(panels(dump[0]), "1000");

    const json& s = dump[1];
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], true);
    EXPECT_EQ(panels(s), "0100");
    EXPECT_EQ(text(s, "Canvas/In Game Panel/Arrows/Arrows Text"),
              std::to_string(fields(s, "Level 1", "LevelInfo")["arrowCount"].get<int>()));
    EXPECT_EQ(text(s, "Canvas/In Game Panel/Earned/Earned Text"), "0$");
    EXPECT_EQ(countEvents(s, "analytics", "status", "start"), 1);
}

TEST(GameData, PanelButtonsRebuildTheLevel) {
    // Each panel's buttons, shown the way the session reaches that panel ("" : still playing).
    const struct {
        const char* end;
        const char* shown;
        const char* button;
        int level;
    } cases[] = {{"GameOver", "0010", "Canvas/Game Over Panel/Restart Button", 1},
                 {"GameOver", "0010", "Canvas/Game Over Panel/Skip Level Button", 2},
                 {"Won", "0001", "Canvas/Game Won Panel/Next Level Button", 1},
                 {"", "0100", "Canvas/In Game Panel/Skip Level Button", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TempDir tmp;
        json events = {{{"frame", 3}, {"click", StartButton}}, {{"frame", 8}, {"click", c.button}}};
        if (*c.end)
            events.push_back(
                {{"frame", 6}, {"call", "Game Manager"}, {"component", "GameManager"}, {"op", c.end}});
        const json dump = play(tmp, 10, {{"events", events}}, "7");
        ASSERT_EQ(dump.size(), 2u);
        EXPECT_EQ(panels(dump[0]), c.shown);
        const json& s = dump[1];
        EXPECT_EQ(panels(s), "1000");
        EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], false);
        EXPECT_EQ(text(s, "Canvas/HUD/Progress/Current Level/Current Level Text"), std::to_string(c.level));
        EXPECT_EQ(fields(s, "Game Manager", "GameManager")["currentLevel"],
                  "Level " + std::to_string(c.level));
        // Every rebuild from a button asks for an interstitial.
        EXPECT_EQ(countEvents(s, "ads", "call", "isInterstitialAdReady"), 1);
    }
}

TEST(GameData, SkipLevelRaisesTheLevelAndBuildsTheNextTemplate) {
    // The level list wraps: after the last template comes the first, while the number keeps growing.
    const struct {
        int stored;
        const char* before;
        const char* after;
    } cases[] = {{1, "Level 1", "Level 2"}, {4, "Level 4", "Level 5"}, {20, "Level 20", "Level 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir tmp;
        const json script = {
            {"store", {{"CurrentLevel", {{"int", c.stored}}}}},
            {"events",
             {{{"frame", 3}, {"call", "Game Manager"}, {"component", "GameManager"}, {"op", "SkipLevel"}}}}};
        const json dump = play(tmp, 4, script, "2");
        ASSERT_EQ(dump.size(), 2u);
        EXPECT_EQ(fields(dump[0], "Game Manager", "GameManager")["currentLevel"], c.before);

        const json& s = dump[1];
        EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", c.stored + 1}}));
        EXPECT_EQ(fields(s, "Game Manager", "GameManager")["currentLevel"], c.after);
        EXPECT_NE(object(s, std::string(c.after) + "/Finish"), nullptr);
        EXPECT_EQ(object(s, c.before), nullptr);
        EXPECT_EQ(text(s, "Canvas/HUD/Progress/Current Level/Current Level Text"),
                  std::to_string(c.stored + 1));
        EXPECT_EQ(text(s, "Canvas/HUD/Progress/Next Level/Next Level Text"), std::to_string(c.stored + 2));
        // Counted as a win (the success sound), then the level is rebuilt and shows the start panel.
        EXPECT_EQ(countEvents(s, "sound", "clip", "Success"), 1);
        EXPECT_EQ(panels(s), "1000");
        EXPECT_NE(object(s, "Climber Scout"), nullptr);
    }
}

TEST(GameData, ShopCellsBuyAndTabsSwitchPages) {
    TempDir tmp;
    const std::string pages = Shop + "/Pager/Strip/";
    const std::string bar = "Canvas/Start Panel/Navigation Bar/";
    // A tab button glides the pager to its tab's page; its cells are clicked once it is there.
    const json script = {{"store", {{"CurrentMoney", {{"string", "500"}}}}},
                         {"events",
                          {{{"frame", 3}, {"click", pages + "Climbers Page/Content/Mason"}},
                           {{"frame", 6}, {"click", bar + "Arrows Button"}},
                           {{"frame", 80}, {"click", pages + "Arrows Page/Content/Gold Arrow"}},
                           // Too dear now: the balance stays and the gold arrow stays selected.
                           {{"frame", 83}, {"click", bar + "Crossbows Button"}},
                           {{"frame", 160}, {"click", pages + "Crossbows Page/Content/Gold Crossbow"}}}}};
    const json dump = play(tmp, 162, script);
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];
    EXPECT_EQ(store(s, "CurrentMoney"), json({{"string", "100"}}));
    EXPECT_EQ(store(s, "ItemUnlockStatus01"), json({{"int", 1}}));
    EXPECT_EQ(store(s, "ItemUnlockStatus12"), json({{"int", 1}}));
    EXPECT_TRUE(store(s, "ItemUnlockStatus22").is_null());
    EXPECT_EQ(store(s, "lastSelectedItemIndex0"), json({{"int", 1}}));
    EXPECT_EQ(store(s, "lastSelectedItemIndex1"), json({{"int", 2}}));
    EXPECT_TRUE(store(s, "lastSelectedItemIndex2").is_null());
    EXPECT_EQ(text(s, "Canvas/HUD/Coins/Coins Text"), "100$");
    EXPECT_EQ(text(s, Shop + "/Balance"), "100$");
    // The bought climber and arrow replaced the free ones at once.
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["character"], "Climber Mason");
    EXPECT_EQ(object(s, "Climber Scout"), nullptr);
    EXPECT_EQ(fields(s, "Crossbow Platform/Crossbow Rig", "Arbalet")["currentArrow"],
              "Crossbow Platform/Crossbow Rig/Anchor/Pivot/Arrow Gold");
    EXPECT_FALSE(active(s, pages + "Climbers Page"));
    EXPECT_FALSE(active(s, pages + "Arrows Page"));
    EXPECT_TRUE(active(s, pages + "Crossbows Page"));
    EXPECT_TRUE(active(s, pages + "Crossbows Page/Content/Gold Crossbow/Locked"));
    EXPECT_TRUE(active(s, pages + "Crossbows Page/Content/Wood Crossbow/Selected"));
}

// A player's climb of level 1: one straight shot from the ground, one swipe up to aim higher, then the
// same aim for every hold (the crossbow rises with the climber) until the finish; then the next level.
TEST(GameData, AScriptedClimbWinsLevelOneAndTheNextLevelFollows) {
    TempDir tmp;
    const json events = levelOneWinEvents();
    const json dump = play(tmp, 915, {{"events", events}}, "100,900");
    ASSERT_EQ(dump.size(), 3u);

    // The first shot stuck in the wall's face, cracked it, and the climber left the ground for it.
    const json& first = dump[0];
    const json* arrow = object(first, "Arrows/Arrow Wood Path");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ((*arrow)["layer"], 12);
    const float wallFront = object(first, "Level 1/Wall")->at("position")[2].get<float>() - 0.5f;
    EXPECT_NEAR((*arrow)["position"][2].get<float>(), wallFront, 0.6f);
    bool crack = false;
    for (const json& o : first["objects"])
        crack = crack || o["path"].get<std::string>().rfind("Cracks/", 0) == 0;
    EXPECT_TRUE(crack);
    EXPECT_EQ(fields(first, "Climber Scout", "Character")["isOnGround"], false);
    EXPECT_EQ(fields(first, "Climber Scout", "Character")["die"], false);

    // Won: the stored level went up, the won panel shows what was earned, the bar is full.
    const json& won = dump[1];
    EXPECT_EQ(fields(won, "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(panels(won), "0001");
    EXPECT_EQ(store(won, "CurrentLevel"), json({{"int", 2}}));
    EXPECT_EQ(countEvents(won, "sound", "clip", "Success"), 1);
    EXPECT_EQ(countEvents(won, "sound", "clip", "Fail"), 0);
    const std::string balance = text(won, "Canvas/HUD/Coins/Coins Text");
    EXPECT_NE(balance, "0$");
    EXPECT_EQ(text(won, "Canvas/Game Won Panel/Earned/Coins Text"), balance);
    EXPECT_EQ(fields(won, "Canvas/HUD/Progress/Slider Fill", "Image")["fillAmount"], 1.0);
    EXPECT_GT(countEvents(won, "particles", "object", "Confetti Left"), 0);

    // The next-level button builds level 2 and shows the start panel again, with the coins kept.
    const json& next = dump[2];
    EXPECT_EQ(fields(next, "Game Manager", "GameManager")["currentLevel"], "Level 2");
    EXPECT_EQ(object(next, "Level 1"), nullptr);
    EXPECT_EQ(panels(next), "1000");
    EXPECT_EQ(text(next, "Canvas/HUD/Progress/Current Level/Current Level Text"), "2");
    EXPECT_EQ(text(next, "Canvas/HUD/Coins/Coins Text"), balance);
    EXPECT_EQ(countEvents(next, "ads", "call", "isInterstitialAdReady"), 1);
}

// The coins a climb earns show in the shop's balance as soon as they are earned, and a purchase after
// the win spends from that balance: the HUD and the shop read the same amount all along.
TEST(GameData, CoinsEarnedClimbingShowInTheShopAndAPurchaseSpendsThem) {
    TempDir tmp;
    json events = levelOneWinEvents();
    events.push_back({{"frame", 920}, {"click", Shop + "/Pager/Strip/Climbers Page/Content/Mason"}});
    const json script = {{"store", {{"CurrentMoney", {{"string", "100"}}}}}, {"events", events}};
    const json dump = play(tmp, 925, script, "200,900,915");
    ASSERT_EQ(dump.size(), 4u);
    const std::string hud = "Canvas/HUD/Coins/Coins Text";
    for (const json& s : {dump[0], dump[1], dump[2]}) {
        EXPECT_NE(text(s, hud), "100$") << "coins were earned by frame " << s["frame"];
        EXPECT_EQ(text(s, Shop + "/Balance"), text(s, hud)) << "frame " << s["frame"];
    }
    const std::int64_t earned = std::stoll(text(dump[2], hud));
    const json& bought = dump[3];
    EXPECT_EQ(store(bought, "ItemUnlockStatus01"), json({{"int", 1}}));
    EXPECT_EQ(store(bought, "CurrentMoney"), json({{"string", std::to_string(earned - 150)}}));
    EXPECT_EQ(text(bought, hud), std::to_string(earned - 150) + "$");
    EXPECT_EQ(text(bought, Shop + "/Balance"), std::to_string(earned - 150) + "$");
}

}  // namespace
