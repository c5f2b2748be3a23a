// The lava through the real program on the shipped data, headless: when it starts to rise after the
// start, that it stays put on level 1, that waiting on the ground loses to it (and a restart then
// starts afresh), and a climber knocked off its hold falling into it, where it dies, splashes and
// draws the shark.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const std::string Climber = "Climber Scout";

struct Shot {
    int frame, side, up;
};

// The stored level, the start button at `startFrame`, then shots as the levels' winnable plays make them.
json script(int level, int startFrame, const std::vector<Shot>& shots = {}) {
    json events = json::array({{{"frame", startFrame}, {"click", "Canvas/Start Panel/Start Button"}}});
    for (const Shot& s : shots) {
        int x = 540, y = 960;
        events.push_back({{"frame", s.frame}, {"pointer", "down"}, {"x", x}, {"y", y}});
        const int moves = std::max(std::abs(s.side), std::abs(s.up));
        for (int i = 0; i < moves; ++i) {
            if (i < std::abs(s.side)) x += s.side > 0 ? 10 : -10;
            if (i < std::abs(s.up)) y += s.up > 0 ? 10 : -10;
            events.push_back({{"frame", s.frame + 1 + i}, {"pointer", "move"}, {"x", x}, {"y", y}});
        }
        events.push_back({{"frame", s.frame + 1 + moves}, {"pointer", "up"}});
    }
    return {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", level}}}}}, {"events", events}};
}

json run(const std::string& tag, const json& s, int frames, const std::string& dumpAt = "") {
    TempDir tmp(tag);
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << s.dump();
    return playShipped(tmp, frames, file, dumpAt);
}

float lavaHeight(const json& snapshot, int level) {
    const json* o = object(snapshot, "Level " + std::to_string(level) + "/Lava");
    EXPECT_NE(o, nullptr);
    return o ? (*o)["position"][1].get<float>() : 0.0f;
}

bool played(const json& snapshot, const std::string& clip) {
    for (const json& e : snapshot["events"])
        if (e["kind"] == "sound" && e.value("clip", "") == clip) return true;
    return false;
}

TEST(LavaPlay, StillForInitDelayRealSecondsAfterTheStartThenRisesWithinItsSpeeds) {
    // The start is clicked at frame 120, after the new lava's first end phase; the session starts on
    // the release (121) and the rise waits 4 real seconds (240 frames) from there.
    const json dump = run("lava-level-2", script(2, 120), 400, "110,355,370");
    ASSERT_EQ(dump.size(), 4u);
    const json lava = fields(dump[3], "Level 2/Lava", "Lava");
    EXPECT_EQ(lavaHeight(dump[0], 2), lavaHeight(dump[1], 2));
    EXPECT_GT(lavaHeight(dump[2], 2), lavaHeight(dump[1], 2));
    const float speed = lava["speed"].get<float>();
    EXPECT_GE(speed, lava["startSpeed"].get<float>());
    EXPECT_LE(speed, lava["endSpeed"].get<float>());
    EXPECT_GT(lavaHeight(dump[3], 2), lavaHeight(dump[2], 2));
}

TEST(LavaPlay, OnLevelOneTheSameScriptLeavesItWhereItWas) {
    const json dump = run("lava-level-1", script(1, 120), 900, "110");
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(lavaHeight(dump[0], 1), lavaHeight(dump[1], 1));
    EXPECT_EQ(fields(dump[1], Climber, "Character")["die"], false);
}

TEST(LavaPlay, WaitingOnLevelThreeWithoutShootingLosesToTheLava) {
    const json dump = run("lava-wait-3", script(3, 3), 1200);
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];
    EXPECT_EQ(fields(s, Climber, "Character")["die"], true);
    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], false);
    EXPECT_EQ(panels(s), "0010");
    // The lava stopped with its top above the climber's feet: it caught it standing.
    EXPECT_GT(lavaHeight(s, 3), (*object(s, Climber))["position"][1].get<float>());
}

TEST(LavaPlay, RestartAfterTheLavaWonShowsTheStartScreenAlone) {
    // The restart is clicked while the risen lava of the lost level is still in the scene for the rest
    // of that frame: the climber made for the new level stands in it, and must not die there.
    json s = script(2, 3);
    s["events"].push_back({{"frame", 1000}, {"click", "Canvas/Game Over Panel/Restart Button"}});
    const json dump = run("lava-restart", s, 1010, "999,1001");
    ASSERT_EQ(dump.size(), 3u);
    EXPECT_EQ(panels(dump[0]), "0010") << "the lava won";
    EXPECT_EQ(fields(dump[0], Climber, "Character")["die"], true);
    for (const json& after : {dump[1], dump[2]}) {
        EXPECT_EQ(panels(after), "1000") << "frame " << after["frame"];
        EXPECT_EQ(fields(after, Climber, "Character")["die"], false);
        EXPECT_EQ(fields(after, Climber, "Character")["isOnGround"], true);
        EXPECT_EQ(fields(after, "Game Manager", "GameManager")["gameActive"], false);
    }
    EXPECT_FALSE(played(dump[1], "Fail")) << "lost once, heard once";
}

TEST(LavaPlay, AClimberKnockedIntoTheLavaDiesThereSplashesAndTheSharkComesForIt) {
    // One hold, then, as the lava comes up under the hanging climber, a low shot that hits it.
    const json dump = run("lava-fall-2", script(2, 3, {{20, 0, 0}, {1056, 0, -30}}), 1256, "1096,1136");
    ASSERT_EQ(dump.size(), 3u);
    const json& before = dump[0];
    const json& fallen = dump[1];
    const json& end = dump[2];
    EXPECT_EQ(fields(before, Climber, "Character")["die"], false);
    EXPECT_TRUE(played(fallen, "WaterFall"));
    EXPECT_NE(object(fallen, "Level 2/Lava/Lava Splash"), nullptr);
    EXPECT_EQ(fields(end, Climber, "Character")["die"], true);
    EXPECT_EQ(panels(end), "0010");

    // It stays where the lava caught it (above the ground, below its hold) while the shark closes in.
    const json climber = (*object(end, Climber))["position"];
    EXPECT_EQ(climber, (*object(fallen, Climber))["position"]);
    EXPECT_GT(climber[1].get<float>(), 0.0f);
    auto distance = [&](const json& s) {
        const json p = (*object(s, "Level 2/Lava/Shark"))["position"];
        float d = 0;
        for (int i = 0; i < 3; ++i) d += std::pow(p[i].get<float>() - climber[i].get<float>(), 2.0f);
        return std::sqrt(d);
    };
    EXPECT_LT(distance(end), 0.05f);
    EXPECT_GT(distance(before), 1.0f);
}

TEST(LavaPlay, AnArrowShotIntoTheLavaSplashesWithItsSound) {
    // The shipped aim never dips far enough to reach the lava below a living climber; with the
    // crossbow allowed to aim 45 degrees down, a low shot over the rising lava goes in.
    TempDir tmp("lava-arrow");
    const fs::path data = tmp.path / "data";
    fs::copy(HOLDFAST_DATA_DIR, data, fs::copy_options::recursive);
    std::string crossbow = slurp(data / "templates" / "crossbow.json");
    const std::string limits = "\"X_AxisRotationLimits\": [-25, 12]";
    const std::size_t at = crossbow.find(limits);
    ASSERT_NE(at, std::string::npos);
    crossbow.replace(at, limits.size(), "\"X_AxisRotationLimits\": [-25, 45]");
    std::ofstream(data / "templates" / "crossbow.json") << crossbow;
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << script(2, 3, {{20, 0, 0}, {1000, 0, -70}}).dump();
    const fs::path dump = tmp.path / "dump.json";
    const Result r = program_run::run("--headless --frames 1090 --seed 3 --data " + quoted(data) +
                                          " --save-dir " + quoted(tmp.path / "save") + " --input " +
                                          quoted(file) + " --dump " + quoted(dump),
                                      tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(slurp(dump)).back();
    EXPECT_TRUE(played(s, "WaterFall"));
    EXPECT_NE(object(s, "Level 2/Lava/Lava Splash"), nullptr);
    EXPECT_EQ(fields(s, Climber, "Character")["die"], false) << "the climber still hangs above it";
    int splashed = 0;
    for (const json& o : s["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("Arrows/", 0) == 0 && path.find('/', 7) == std::string::npos)
            for (const json& c : o["components"])
                if (c["type"] == "Arrow" && c["fields"]["hasLanded"] == true && o["layer"] != 12) ++splashed;
    }
    EXPECT_EQ(splashed, 1) << "landed in the lava, not in the wall";
}

}  // namespace
