// What a new player sees the first time, played through the real program on the shipped data: the aim
// tutorial that starts with the first session and stops at the player's first touch.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const std::string kRig = "Crossbow Platform/Crossbow Rig";
// The start button's centre on the headless screen (1080x1920).
constexpr int StartX = 540, StartY = 1110;

json play(const TempDir& tmp, int frames, const json& script, const std::string& dumpAt) {
    const fs::path in = tmp.path / "script.json";
    std::ofstream(in) << script.dump();
    return playShipped(tmp, frames, in, dumpAt);
}

bool tutorialShown(const json& snapshot) {
    return active(snapshot, kRig + "/Tutorial Panel") && active(snapshot, kRig + "/Aim Marker");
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
        EXPECT_EQ(fields(s, kRig, "Arbalet")["tutorialRoutine"], true);
    }
    const json& touched = dump[3];
    EXPECT_FALSE(tutorialShown(touched));
    EXPECT_EQ(store(touched, "FirstRun"), json({{"int", 0}}));
    EXPECT_EQ(fields(touched, kRig, "Arbalet")["tutorialRoutine"], false);
}

}  // namespace
