// A reset leaves nothing of the old level behind: a skip whose release falls in the very frame an arrow
// strikes the wall makes no crack on the next level, and a release in the frame of a restart fires
// nothing into the fresh level. Played through the real program on the shipped data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

const fs::path OneShot = fs::path(HOLDFAST_FIXTURES_DIR) / "scripts" / "one_shot.json";

bool anyUnder(const json& snapshot, const std::string& holder) {
    for (const json& o : snapshot["objects"])
        if (o["path"].get<std::string>().rfind(holder + "/", 0) == 0) return true;
    return false;
}

// The one-shot script with `extra` events added.
fs::path withEvents(const TempDir& tmp, const json& extra) {
    json script = json::parse(slurp(OneShot));
    for (const json& e : extra) script["events"].push_back(e);
    const fs::path out = tmp.path / "script.json";
    std::ofstream(out) << script.dump();
    return out;
}

TEST(ResetLeavesNothing, SkipReleasedAsTheArrowStrikesLeavesNoCrack) {
    // The frame the arrow of the one-shot script makes its crack.
    int strike = 0;
    {
        TempDir tmp("strike");
        std::string at;
        for (int f = 27; f <= 120; ++f) at += (at.empty() ? "" : ",") + std::to_string(f);
        const json dump = playShipped(tmp, 120, OneShot, at);
        for (const json& snapshot : dump)
            if (!strike && anyUnder(snapshot, "Cracks")) strike = snapshot["frame"].get<int>();
    }
    ASSERT_GT(strike, 0) << "the arrow never struck the wall";

    TempDir tmp("skip");
    // A click presses in its frame and releases in the next: the release meets the strike.
    const fs::path script = withEvents(
        tmp, json::array({{{"frame", strike - 1}, {"click", "Canvas/In Game Panel/Skip Level Button"}}}));
    const json dump = playShipped(tmp, strike + 5, script, std::to_string(strike));
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(store(dump[0], "CurrentLevel"), json({{"int", 2}}));
    for (const json& snapshot : dump)
        for (const char* holder : {"Arrows", "Cracks", "Paths"})
            EXPECT_FALSE(anyUnder(snapshot, holder)) << holder;
}

TEST(ResetLeavesNothing, ReleaseInTheFrameOfARestartIsNoShot) {
    TempDir tmp;
    // In play, with the crossbow ready: a press, then the restart and the release in one frame.
    const fs::path script = withEvents(tmp, json::array({
                                                {{"frame", 120}, {"pointer", "down"}, {"x", 540}, {"y", 960}},
                                                {{"frame", 125}, {"call", "Game Manager"}, {"op", "Restart"}},
                                                {{"frame", 125}, {"pointer", "up"}},
                                            }));
    const json dump = playShipped(tmp, 130, script);
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(fields(dump[0], "Crossbow Platform/Crossbow Rig", "Arbalet")["ArrowsShot"], 0);
    for (const char* holder : {"Arrows", "Cracks", "Paths"})
        EXPECT_FALSE(anyUnder(dump[0], holder)) << holder;
}

}  // namespace
