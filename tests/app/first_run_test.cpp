// What a new player sees the first time, played through the real program on the shipped data: the aim
// tutorial that starts with the first session and stops at the player's first touch, the fingertip
// that glides along the dots meanwhile, and the one-line hints of the first rising lava and the first
// pick-up, each shown once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_run.h"
#include "platform/math.h"

namespace {

using namespace program_run;

const std::string Rig = "Crossbow Platform/Crossbow Rig";
// The start button's centre on the headless screen (1080x1920).
constexpr int StartX = 540, StartY = 1110;

json play(const TempDir& tmp, int frames, const json& script, const std::string& dumpAt) {
    const fs::path in = tmp.path / "script.json";
    std::ofstream(in) << script.dump();
    return playShipped(tmp, frames, in, dumpAt);
}

bool tutorialShown(const json& snapshot) {
    return active(snapshot, Rig + "/Tutorial Panel") && active(snapshot, Rig + "/Aim Marker");
}

platform::Vector3 position(const json& o) {
    const json p = o["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// True when the object at `path` lies on the line through the active preview dots, between two of them.
bool onTheDots(const json& snapshot, const std::string& path) {
    const json* o = object(snapshot, path);
    if (!o) return false;
    const platform::Vector3 p = position(*o);
    std::vector<platform::Vector3> dots;
    const std::string prefix = Rig + "/Dots/";
    for (const json& d : snapshot["objects"])
        if (d["path"].get<std::string>().rfind(prefix, 0) == 0 && d["active"].get<bool>())
            dots.push_back(position(d));
    for (std::size_t i = 0; i + 1 < dots.size(); ++i) {
        const platform::Vector3 a = dots[i], b = dots[i + 1];
        const float span = (b - a).magnitude(), d = (p - a).magnitude() + (b - p).magnitude();
        if (d - span < 1e-3f) return true;
    }
    return false;
}

// A tap so quick that its press and release land in one frame starts the session; the tutorial shows
// and waits for the player's next touch, which stops it and is remembered.
TEST(FirstRun, AQuickStartTapLeavesTheTutorialForTheNextTouch) {
    TempDir tmp;
    const json script = {{"events",
                          {{{"frame", 3}, {"pointer", "down"}, {"x", StartX}, {"y", StartY}},
                           {{"frame", 3}, {"pointer", "up"}},
                           {{"frame", 90}, {"pointer", "down"}, {"x", 540}, {"y", 800}},
                           {{"frame", 91}, {"pointer", "up"}}}}};
    const json dump = play(tmp, 92, script, "3,60,89,90");
    ASSERT_EQ(dump.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        const json& s = dump[i];
        EXPECT_EQ(fields(s, "Game Manager", "GameManager")["gameActive"], true) << "frame " << s["frame"];
        EXPECT_TRUE(tutorialShown(s)) << "frame " << s["frame"];
        EXPECT_TRUE(store(s, "FirstRun").is_null()) << "frame " << s["frame"] << ": still a first run";
        EXPECT_EQ(fields(s, Rig, "Arbalet")["tutorialRoutine"], true);
    }
    // Meanwhile the fingertip glides along the dots, which the crossbow's swing moves.
    const std::string trace = Rig + "/Tutorial Panel/Drag Trace";
    EXPECT_TRUE(onTheDots(dump[1], trace));
    EXPECT_TRUE(onTheDots(dump[2], trace));
    EXPECT_NE((*object(dump[1], trace))["position"], (*object(dump[2], trace))["position"]);
    const json& touched = dump[3];
    EXPECT_FALSE(tutorialShown(touched));
    EXPECT_EQ(store(touched, "FirstRun"), json({{"int", 0}}));
    EXPECT_EQ(fields(touched, Rig, "Arbalet")["tutorialRoutine"], false);
}

const std::string Hint = "Canvas/First Time Hints/Hint Line";
const std::string LavaHint = "The lava is rising: keep climbing!";
const std::string PickUpHint = "Touch a pick-up with the climber to take it";

std::string hintText(const json& snapshot) {
    return active(snapshot, Hint) ? fields(snapshot, Hint, "Text")["text"].get<std::string>() : "";
}

// The winning climb of level 2 (its recorded seed): a pick-up appears and the lava starts rising four
// seconds after the start. Each hint shows once, for 3.5 s at most, one at a time, and is remembered; a
// player who has seen both never sees them again.
TEST(FirstRun, TheFirstRisingLavaAndTheFirstPickUpEachShowAHintOnce) {
    std::string frames;
    for (int f = 10; f <= 3000; f += 10) {
        if (!frames.empty()) frames += ',';
        frames += std::to_string(f);
    }
    json script = json::parse(slurp(fs::path(HOLDFAST_DATA_DIR) / "levels" / "solutions" / "level_02.json"));
    auto hintsOf = [&](const TempDir& tmp, const json& s) {
        const fs::path file = tmp.path / "script.json", dumpFile = tmp.path / "dump.json";
        std::ofstream(file) << s.dump();
        const Result r = run("--headless --frames 3000 --dump-at " + frames + " --data " +
                                 quoted(HOLDFAST_DATA_DIR) + " --save-dir " + quoted(tmp.path / "save") +
                                 " --input " + quoted(file) + " --dump " + quoted(dumpFile),
                             tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? json::parse(slurp(dumpFile)) : json::array();
    };
    TempDir tmp;
    const json dump = hintsOf(tmp, script);
    ASSERT_GT(dump.size(), 30u);
    const float lavaAtStart = (*object(dump[0], "Level 2/Lava"))["position"][1].get<float>();
    std::vector<std::string> shown;  // each hint's text once per run of snapshots that show it
    std::string before;
    int longest = 0, run = 0;
    for (const json& s : dump) {
        const std::string text = hintText(s);
        if (text == LavaHint) {
            EXPECT_GT((*object(s, "Level 2/Lava"))["position"][1].get<float>(), lavaAtStart) << s["frame"];
            EXPECT_EQ(store(s, "LavaHintSeen"), json({{"int", 1}}));
        } else if (text == PickUpHint) {
            EXPECT_EQ(store(s, "PickUpHintSeen"), json({{"int", 1}}));
        } else {
            EXPECT_EQ(text, "") << s["frame"];
        }
        run = text == before ? run + 1 : 1;
        if (!text.empty()) longest = std::max(longest, run);
        if (!text.empty() && text != before) shown.push_back(text);
        before = text;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{PickUpHint, LavaHint})) << "each once, the first come first";
    EXPECT_LE(longest, 22) << "3.5 s, seen every 10 frames";

    script["store"]["LavaHintSeen"] = {{"int", 1}};
    script["store"]["PickUpHintSeen"] = {{"int", 1}};
    TempDir again("hints-seen");
    for (const json& s : hintsOf(again, script)) EXPECT_EQ(hintText(s), "") << s["frame"];
}

}  // namespace
