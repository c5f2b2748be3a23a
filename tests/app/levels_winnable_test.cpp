// Every shipped level can be won within its arrow allowance: a row of shots per level, played headless
// through the real program on the shipped data with its power-ups, climbs to the finish, around the
// metal plates.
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
// A shot that is not ready yet is tried again later: soon while the climb goes on, a second later while
// the game is slowed; at most kMaxTries times.
constexpr int kNotReadyWait = 10;
constexpr int kSlowedWait = 60;
constexpr int kMaxTries = 30;
// The last climb over the finish and the victory until the won panel shows (longer when slowed).
constexpr int kFinishFrames = 480;

// Pointer frames a shot's swipe takes before its release.
int swipeFrames(const Shot& s) {
    return std::max(std::abs(s.side), std::abs(s.up));
}

// The input script: the level chosen in the store, the start button, then the shots at their frames.
json script(int level, const std::vector<std::pair<int, Shot>>& shots) {
    json events = json::array({{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}}});
    for (const auto& [frame, s] : shots) {
        int x = 540, y = 960;
        events.push_back({{"frame", frame}, {"pointer", "down"}, {"x", x}, {"y", y}});
        const int moves = swipeFrames(s);
        for (int i = 0; i < moves; ++i) {
            if (i < std::abs(s.side)) x += s.side > 0 ? 10 : -10;
            if (i < std::abs(s.up)) y += s.up > 0 ? 10 : -10;
            events.push_back({{"frame", frame + 1 + i}, {"pointer", "move"}, {"x", x}, {"y", y}});
        }
        events.push_back({{"frame", frame + 1 + moves}, {"pointer", "up"}});
    }
    return {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", level}}}}}, {"events", events}};
}

// Plays the shipped data with `shots` for `frames` frames on a fresh store.
json play(const TempDir& tmp, int level, const std::vector<std::pair<int, Shot>>& shots, int frames,
          const std::string& dumpAt = "") {
    fs::remove_all(tmp.path / "save");
    const fs::path file = tmp.path / "script.json";
    std::ofstream(file) << script(level, shots).dump();
    return playShipped(tmp, frames, file, dumpAt);
}

const json* snapshotAt(const json& dump, int frame) {
    for (const json& s : dump)
        if (s["frame"] == frame) return &s;
    return nullptr;
}

// Whether a shot may go at `frame`: the climber hangs still, the crossbow is loaded and no longer
// follows the climber, and the game runs at normal speed through the whole swipe. A slow-motion pick-up
// stretches the climb and slows the crossbow's turn, and lasts longer than any swipe. Returns the frames
// to wait before trying again, 0 when ready.
int waitBefore(const TempDir& tmp, int level, const std::vector<std::pair<int, Shot>>& fired, int frame,
               const Shot& next) {
    const int end = frame + swipeFrames(next) + 2;
    const json dump = play(tmp, level, fired, end + 1, std::to_string(frame) + "," + std::to_string(end));
    const json *now = snapshotAt(dump, frame), *after = snapshotAt(dump, end);
    if (!now || !after) return kNotReadyWait;
    if ((*now)["timeScale"] != 1.0 || (*after)["timeScale"] != 1.0) return kSlowedWait;
    const char* platform = "Crossbow Platform";
    const bool ready = fields(*now, "Crossbow Platform/Crossbow Rig", "Arbalet")["canShoot"] == true &&
                       fields(*now, "Climber Scout", "Character")["isClimbing"] == false &&
                       (*object(*now, platform))["position"] == (*object(*after, platform))["position"];
    return ready ? 0 : kNotReadyWait;
}

class LevelsWinnable : public testing::TestWithParam<LevelPlay> {};

TEST_P(LevelsWinnable, AScriptedClimbReachesTheFinishWithinTheAllowance) {
    const LevelPlay& p = GetParam();
    const std::string name = "Level " + std::to_string(p.level);
    TempDir tmp("level-" + std::to_string(p.level));
    // Each shot goes at its planned frame, or later once the climber is ready for it (see waitBefore).
    std::vector<std::pair<int, Shot>> fired;
    int planned = kFirstShot;
    for (const Shot& shot : p.shots) {
        int tries = 0;
        for (int wait; (wait = waitBefore(tmp, p.level, fired, planned, shot)) > 0; planned += wait)
            ASSERT_LT(++tries, kMaxTries) << "shot " << fired.size() + 1 << " never became ready";
        fired.emplace_back(planned, shot);
        planned += kShotGap;
    }
    const json dump = play(tmp, p.level, fired, planned + kFinishFrames);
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
