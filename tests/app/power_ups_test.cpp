// Power-ups through the real program on copies of the shipped data: the spawner's count limit and
// placement, a coin touched by the climber, extra arrows after the last shot, slow motion in real time
// and its sign, which leaves a won level's panel uncovered.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;
using ordered = nlohmann::ordered_json;

constexpr const char* StartButton = "Canvas/Start Panel/Start Button";
constexpr const char* Holder = "Power Ups";

// The shipped data copied into `tmp`, with each JSON file changed by its editor.
fs::path dataCopy(const TempDir& tmp,
                  const std::vector<std::pair<std::string, std::function<void(ordered&)>>>& edits) {
    // Edits are written in place, so they must go to a copy; the shipped folder is shared with the
    // other tests.
    const fs::path dir = tmp.path / "data";
    fs::copy(HOLDFAST_DATA_DIR, dir, fs::copy_options::recursive);
    for (const auto& [file, edit] : edits) {
        // The ordered JSON type keeps the file's key order when it is written back.
        ordered j = ordered::parse(slurp(dir / file));
        edit(j);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the program is started on it.
        std::ofstream(dir / file) << j.dump(1);
    }
    return dir;
}

// Returns a reference into `scene`, so edits through it change the caller's document. A scene
// without the component throws, which fails the test instead of running it with unedited settings.
ordered& gameManagerFields(ordered& scene) {
    for (ordered& o : scene["objects"])
        if (o["name"] == "Game Manager")
            for (ordered& c : o["components"])
                if (c["type"] == "GameManager") return c["fields"];
    throw std::runtime_error("no Game Manager in the scene");
}

// Spawner settings: delay range, count limit, distance range and lowest height.
std::function<void(ordered&)> spawner(float delay, int limit, float distance, float minY) {
    // Captures by value, because the closure runs in dataCopy after this function's parameters are
    // gone.
    return [=](ordered& scene) {
        ordered& f = gameManagerFields(scene);
        // Equal minimum and maximum reduce the range to a single value, which makes the spawn time
        // predictable.
        f["minPowerUpAppearDelay"] = f["maxPowerUpAppearDelay"] = delay;
        f["maxPowerUpsCount"] = limit;
        f["minPowerUpsDistance"] = f["maxPowerUpsDistance"] = distance;
        f["minYDeltaLength"] = minY;
    };
}

// Only the named pick-up is drawn.
std::function<void(ordered&)> onlyPowerUp(const std::string& name) {
    return [=](ordered& assets) {
        // The outer braces make an array and the inner ones an object, so the whole table is
        // replaced by one entry.
        assets["assets"][0]["value"]["powerUps"] = {{{"powerUp", name}, {"Probability", 1}}};
    };
}

// Every pick-up template lives `seconds` before it has shrunk away.
std::function<void(ordered&)> lifetime(float seconds) {
    return [=](ordered& templates) {
        for (ordered& t : templates["templates"])
            for (ordered& c : t["components"])
                if (c["type"] == "PowerUpScalerEffect") c["fields"]["DeathDuration"] = seconds;
    };
}

// `at` lists the frames to dump, separated by commas. The tests count on one more snapshot from
// the end of the run, so "200" gives two.
json playScript(const TempDir& tmp, const fs::path& data, int frames, const json& events,
                const std::string& at = "") {
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << json({{"store", {{"FirstRun", {{"int", 0}}}}}, {"events", events}}).dump();
    return playShipped(tmp, frames, file, at, "", data);
}

// Pick-ups under the holder (the holder's direct children).
std::vector<const json*> pickUps(const json& snapshot) {
    std::vector<const json*> out;
    const std::string prefix = std::string(Holder) + "/";
    for (const json& o : snapshot["objects"]) {
        const std::string path = o["path"];
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
            out.push_back(&o);
    }
    return out;
}

int eventsAt(const json& snapshot, const std::string& kind, const std::string& clip) {
    int n = 0;
    // An event without a clip reads as an empty string here instead of throwing.
    for (const json& e : snapshot["events"])
        if (e["kind"] == kind && e.value("clip", "") == clip) ++n;
    return n;
}

TEST(PowerUps, TheLimitLetsThreeAppearOnTheWallAndThenSpawningPauses) {
    TempDir tmp;
    // Both delays 1 s, limit 2, nothing shrinks away within the run, all out of the standing climber's reach.
    const fs::path data =
        dataCopy(tmp, {{"scene.json", spawner(1, 2, 6, 4)}, {"templates/powerups.json", lifetime(30)}});
    const json dump = playScript(tmp, data, 303 + 300, {{{"frame", 3}, {"click", StartButton}}}, "200");
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(pickUps(dump[0]).size(), 3u) << "three after three delays";
    const json& s = dump[1];
    const auto spawned = pickUps(s);
    EXPECT_EQ(spawned.size(), 3u) << "still three five seconds after the start";
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["PowerUps"].size(), 3u);
    // Level 1's wall: centre (0, 6, 6.5), size (8, 12, 1).
    for (const json* p : spawned) {
        const json& at = (*p)["position"];
        EXPECT_GE(at[0].get<float>(), -4.0f);
        EXPECT_LE(at[0].get<float>(), 4.0f);
        EXPECT_GE(at[1].get<float>(), 4.0f);
        EXPECT_LE(at[1].get<float>(), 12.0f);
        EXPECT_EQ((*p)["tag"], "Bonus");
    }
}

TEST(PowerUps, ACoinAtTheHandsIsCollectedAndPaysInTheFrameOfTheTouch) {
    TempDir tmp;
    // Placed right at the hands, 0.2 in front: the climber touches it at once.
    const fs::path data =
        dataCopy(tmp, {{"scene.json", spawner(1, 0, 0, 0)}, {"assets/game_data.json", onlyPowerUp("Coin")}});
    std::string at;
    for (int f = 60; f <= 75; ++f) at += (at.empty() ? "" : ",") + std::to_string(f);
    const json dump = playScript(tmp, data, 76, {{{"frame", 3}, {"click", StartButton}}}, at);
    int touched = -1;
    for (const json& s : dump)
        if (eventsAt(s, "sound", "CoinPick") == 1) {
            touched = s["frame"];
            EXPECT_EQ(store(s, "CurrentMoney"), json({{"string", "25"}}));
            EXPECT_EQ(fields(s, "Canvas/HUD/Coins/Coins Text", "Text")["text"], "25$");
            EXPECT_EQ(fields(s, "Canvas/In Game Panel/Earned/Earned Text", "Text")["text"], "25$");
        } else if (touched < 0) {
            EXPECT_NE(store(s, "CurrentMoney"), json({{"string", "25"}})) << "not before the touch";
        }
    ASSERT_GT(touched, 0) << "the coin was never touched";
}

TEST(PowerUps, ExtraArrowsAfterTheLastShotLetTheNextShotFire) {
    TempDir tmp;
    const fs::path data = dataCopy(
        tmp, {{"scene.json", spawner(1, 0, 6, 6)},
              {"assets/game_data.json", onlyPowerUp("Extra Arrows")},
              {"levels/level_01.json",
               [](ordered& level) { level["templates"][0]["components"][0]["fields"]["arrowCount"] = 1; }}});
    const json events = {{{"frame", 3}, {"click", StartButton}},
                         {{"frame", 20}, {"pointer", "down"}, {"x", 540}, {"y", 960}},
                         {{"frame", 21}, {"pointer", "up"}},
                         {{"frame", 75},
                          {"call", "Power Ups/Extra Arrows"},
                          {"component", "AddArrowsPowerUp"},
                          {"op", "UsePowerUp"}},
                         {{"frame", 90}, {"pointer", "down"}, {"x", 540}, {"y", 960}},
                         {{"frame", 91}, {"pointer", "up"}}};
    const json dump = playScript(tmp, data, 100, events, "74,75");
    ASSERT_EQ(dump.size(), 3u);
    const char* crossbow = "Crossbow Platform/Crossbow Rig";
    EXPECT_EQ(fields(dump[0], crossbow, "Arbalet")["currentArrow"], nullptr) << "the only arrow is used";
    EXPECT_EQ(fields(dump[1], "Level 1", "LevelInfo")["arrowCount"], 4);
    EXPECT_NE(fields(dump[1], crossbow, "Arbalet")["currentArrow"], nullptr) << "loaded at once";
    EXPECT_EQ(fields(dump[1], "Canvas/In Game Panel/Arrows/Arrows Text", "Text")["text"], "3");
    EXPECT_EQ(eventsAt(dump[1], "sound", "PowerUpPick"), 1);
    EXPECT_EQ(fields(dump[2], crossbow, "Arbalet")["ArrowsShot"], 2) << "the next shot fired";
}

TEST(PowerUps, SlowMotionHoldsItsTimeScaleForItsDurationOfRealTime) {
    TempDir tmp;
    const fs::path data = dataCopy(
        tmp, {{"scene.json", spawner(1, 0, 6, 6)}, {"assets/game_data.json", onlyPowerUp("Slow Motion")}});
    const json events = {{{"frame", 3}, {"click", StartButton}},
                         {{"frame", 100},
                          {"call", "Power Ups/Slow Motion"},
                          {"component", "SlowMotionPowerUp"},
                          {"op", "UsePowerUp"}}};
    // The shipped slow motion: half speed for 4 real seconds, 240 frames.
    const json dump = playScript(tmp, data, 341, events, "99,100,339");
    ASSERT_EQ(dump.size(), 4u);
    EXPECT_EQ(dump[0]["timeScale"], 1.0);
    EXPECT_EQ(dump[1]["timeScale"], 0.5);
    EXPECT_EQ(fields(dump[1], "Power Ups/Slow Motion", "SlowMotionPowerUp")["timerRoutine"], true);
    EXPECT_EQ(fields(dump[1], "Canvas/Slow Motion Sign", "SlowMotionSign")["slowed"], true);
    EXPECT_TRUE(active(dump[1], "Canvas/Slow Motion Sign/Tint"));
    EXPECT_EQ(dump[2]["timeScale"], 0.5);
    const double gameSeconds = dump[2]["time"].get<double>() - dump[1]["time"].get<double>();
    EXPECT_NEAR(gameSeconds, 239 / 60.0 / 2, 1e-3) << "game time runs at half speed";
    EXPECT_EQ(dump[3]["timeScale"], 1.0) << "back to normal after 240 real frames";
    EXPECT_FALSE(active(dump[3], "Canvas/Slow Motion Sign/Tint"));
}

// A "Wrapped Coin" template: a bare root that grows and shrinks, and under it the coin itself, whose
// power-up removes its parent (`destroyParent`); `depth` 2 puts the coin one object further down.
std::function<void(ordered&)> wrappedCoin(bool destroyParent, int depth = 1) {
    return [=](ordered& templates) {
        ordered coin;
        for (const ordered& t : templates["templates"])
            if (t["name"] == "Coin") coin = t;
        ordered scaler, body = coin;
        body["name"] = "Coin Body";
        body["components"] = ordered::array();
        for (const ordered& c : coin["components"]) {
            if (c["type"] == "PowerUpScalerEffect")
                scaler = c;
            else
                body["components"].push_back(c);
        }
        // Paths inside a template start at its root.
        std::string path = "Coin Body/";
        for (int d = 1; d < depth; ++d) path = "Wrapper/" + path;
        for (ordered& c : body["components"])
            if (c["type"] == "AddMoneyPowerUp") {
                c["fields"]["DestroyParent"] = destroyParent;
                c["fields"]["pickParticle"] = path + c["fields"]["pickParticle"].get<std::string>();
            }
        ordered inner = body;
        for (int d = 1; d < depth; ++d) inner = {{"name", "Wrapper"}, {"children", {inner}}};
        templates["templates"].push_back(
            {{"name", "Wrapped Coin"}, {"components", {scaler}}, {"children", {inner}}});
    };
}

TEST(PowerUps, ACoinOnAChildThatRemovesItsParentIsAcceptedSpawnedCollectedAndRemovedWhole) {
    TempDir tmp;
    const fs::path data = dataCopy(tmp, {{"scene.json", spawner(1, 0, 0, 0)},
                                         {"templates/powerups.json", wrappedCoin(true)},
                                         {"assets/game_data.json", onlyPowerUp("Wrapped Coin")}});
    std::string at;
    for (int f = 60; f <= 75; ++f) at += (at.empty() ? "" : ",") + std::to_string(f);
    const json dump = playScript(tmp, data, 76, {{{"frame", 3}, {"click", StartButton}}}, at);
    int touched = -1;
    for (const json& s : dump) {
        const bool wrapperThere = object(s, std::string(Holder) + "/Wrapped Coin") != nullptr;
        if (eventsAt(s, "sound", "CoinPick") == 1) {
            touched = s["frame"];
            EXPECT_EQ(store(s, "CurrentMoney"), json({{"string", "25"}}));
        } else if (touched < 0 && wrapperThere) {
            EXPECT_NE(object(s, std::string(Holder) + "/Wrapped Coin/Coin Body"), nullptr);
        }
        if (touched > 0 && s["frame"].get<int>() > touched) {
            EXPECT_FALSE(wrapperThere) << "the coin took its wrapper with it, frame " << s["frame"];
        }
    }
    ASSERT_GT(touched, 0) << "the wrapped coin was never touched";
}

TEST(PowerUps, APowerUpOffTheRootIsAcceptedOnlyOnADirectChildThatRemovesItsParent) {
    struct Case {
        const char* what;
        bool destroyParent;
        int depth;
        bool accepted;
    };
    const Case cases[] = {
        {"direct child, DestroyParent true", true, 1, true},
        {"direct child, DestroyParent false", false, 1, false},
        {"grandchild, DestroyParent true", true, 2, false},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const fs::path data =
            dataCopy(tmp, {{"templates/powerups.json", wrappedCoin(c.destroyParent, c.depth)},
                           {"assets/game_data.json", onlyPowerUp("Wrapped Coin")}});
        const Result r = run("check-data " + quoted(data), tmp);
        EXPECT_EQ(r.status, c.accepted ? 0 : 2) << c.what << ": " << r.err;
        if (!c.accepted) {
            EXPECT_NE(
                r.err.find("game_data.json:/assets/0/value/powerUps/0/powerUp: expected a template whose "
                           "root carries a PowerUp, or whose root's direct child carries one with "
                           "DestroyParent true, found \"Wrapped Coin\" with neither"),
                std::string::npos)
                << c.what << ": " << r.err;
        }
    }
}

// Level 1 won by its solution while the game runs at half speed from before the last climb: the sign
// shows during the climb, and the won panel shows without it, though the game is still slowed.
TEST(PowerUps, ALevelWonWhileSlowedShowsItsPanelWithoutTheSlowMotionSign) {
    TempDir tmp;
    json script = json::parse(slurp(fs::path(HOLDFAST_DATA_DIR) / "levels" / "solutions" / "level_01.json"));
    json events = json::array();
    for (const json& e : script["events"])
        if (!e.contains("app")) events.push_back(e);  // no quit once won
    events.push_back({{"frame", 455}, {"timeScale", 0.5}});
    script["events"] = events;
    const fs::path file = tmp.path / "script.json", dumpFile = tmp.path / "dump.json";
    std::ofstream(file) << script.dump();
    // No --seed: the solution's own.
    const Result r =
        run("--headless --frames 850 --dump-at 600 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                quoted(tmp.path / "save") + " --input " + quoted(file) + " --dump " + quoted(dumpFile),
            tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(slurp(dumpFile));
    ASSERT_EQ(dump.size(), 2u);
    const json& climbing = dump[0];
    EXPECT_EQ(panels(climbing), "0100");
    EXPECT_TRUE(active(climbing, "Canvas/Slow Motion Sign/Tint"));
    const json& won = dump[1];
    EXPECT_EQ(panels(won), "0001");
    EXPECT_EQ(won["timeScale"], 0.5);
    EXPECT_EQ(fields(won, "Canvas/Slow Motion Sign", "SlowMotionSign")["slowed"], false);
    EXPECT_FALSE(active(won, "Canvas/Slow Motion Sign/Tint"));
}

}  // namespace
