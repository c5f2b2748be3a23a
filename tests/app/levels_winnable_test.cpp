// Every shipped level can be won within its arrow allowance: a row of shots per level, played headless
// through the real program on the shipped data, climbs to the finish, around the metal plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

using namespace program_run;

// One shot: pointer frames to the side (+ right) and up (+ aims higher, - lower), then the release.
// Each frame that moves turns the aim one fixed step, whatever the distance; the aim stays where the
// last shot left it, and the crossbow rises with the climber.
struct Shot {
    int side, up;
};

struct LevelPlay {
    int level;
    std::vector<Shot> shots;
};

void PrintTo(const LevelPlay& p, std::ostream* os) {
    *os << "level " << p.level << ", " << p.shots.size() << " shots";
}

// Frames from one shot to the next: the arrow's flight, the climb and the crossbow following.
constexpr int kShotGap = 110;
constexpr int kFirstShot = 20;
// The last climb over the finish and the victory until the won panel shows.
constexpr int kFinishFrames = 240;

// The input script: the level chosen in the store, the start button, then the shots.
json script(const LevelPlay& p) {
    json events = json::array({{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}}});
    int frame = kFirstShot;
    for (const Shot& s : p.shots) {
        int x = 540, y = 960;
        events.push_back({{"frame", frame}, {"pointer", "down"}, {"x", x}, {"y", y}});
        const int moves = std::max(std::abs(s.side), std::abs(s.up));
        for (int i = 0; i < moves; ++i) {
            if (i < std::abs(s.side)) x += s.side > 0 ? 10 : -10;
            if (i < std::abs(s.up)) y += s.up > 0 ? 10 : -10;
            events.push_back({{"frame", frame + 1 + i}, {"pointer", "move"}, {"x", x}, {"y", y}});
        }
        events.push_back({{"frame", frame + 1 + moves}, {"pointer", "up"}});
        frame += kShotGap;
    }
    return {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", p.level}}}}},
            {"events", events}};
}

class LevelsWinnable : public testing::TestWithParam<LevelPlay> {};

TEST_P(LevelsWinnable, AScriptedClimbReachesTheFinishWithinTheAllowance) {
    const LevelPlay& p = GetParam();
    const std::string name = "Level " + std::to_string(p.level);
    TempDir tmp("level-" + std::to_string(p.level));
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << script(p).dump();
    const int frames = kFirstShot + kShotGap * static_cast<int>(p.shots.size()) + kFinishFrames;
    const json dump = playShipped(tmp, frames, file);
    ASSERT_EQ(dump.size(), 1u);
    const json& s = dump[0];

    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["currentLevel"], name);
    EXPECT_EQ(panels(s), "0001");
    EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", p.level + 1}}));
    const json climber = fields(s, "Climber Scout", "Character");
    EXPECT_EQ(climber["die"], false);
    EXPECT_EQ(climber["WrongJump"], false);
    // Every scripted shot left the crossbow, and no more than the level hands out.
    const int shot = fields(s, "Crossbow Platform/Crossbow Rig", "Arbalet")["ArrowsShot"].get<int>();
    EXPECT_EQ(shot, static_cast<int>(p.shots.size()));
    EXPECT_LE(shot, fields(s, name, "LevelInfo")["arrowCount"].get<int>());
}

// Each row starts with a straight shot from the ground. Level 1 keeps one aim up the middle; level 2
// steps right past its plate and back; levels 3 to 5 work up the lanes their plates leave, crossing
// the wall between plates, and end with a hold inside the finish.
// clang-format off
const LevelPlay kPlays[] = {
    {1, {{0, 0}, {0, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {2, {{0, 0}, {0, 20}, {0, 0}, {15, 0}, {0, 0}, {-15, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {3, {{0, 0}, {0, 15}, {-15, 5}, {-5, 10}, {5, 5}, {10, -5}, {0, 0}, {0, 5}, {0, 0}, {0, 0}, {0, 0}}},
    {4, {{0, 0}, {20, 20}, {5, 10}, {-5, 5}, {0, 0}, {0, 0}, {-20, -5}, {-15, -5}, {-5, 5}, {5, 5},
         {0, 0}, {0, 0}, {0, 0}, {0, -10}}},
    {5, {{0, 0}, {-25, 15}, {0, 10}, {0, 10}, {0, 0}, {0, -10}, {20, -5}, {15, 5}, {10, 5}, {5, -5},
         {-20, -5}, {-20, 0}, {-10, 5}, {15, 5}, {15, -5}, {0, 5}, {-10, 5}, {0, 5}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Levels, LevelsWinnable, testing::ValuesIn(kPlays),
                         [](const testing::TestParamInfo<LevelPlay>& i) {
                             return "Level" + std::to_string(i.param.level);
                         });

}  // namespace
