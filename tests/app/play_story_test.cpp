// The story a headless run tells with --story, as scripts/play.sh's demo shows it: the shipped winning
// climb of level 1, and each way a level is lost, in a player's words.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

using namespace program_run;

// Plays `script` with --story (no --seed: a recorded one is used) and returns what it printed.
std::string story(const TempDir& tmp, const fs::path& script, int frames) {
    const Result r =
        run("--headless --story --frames " + std::to_string(frames) + " --data " + quoted(HOLDFAST_DATA_DIR) +
                " --save-dir " + quoted(tmp.path / "save") + " --input " + quoted(script),
            tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

void expectLines(const std::string& out, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& l : lines) {
        const std::size_t found = out.find(l, at);
        EXPECT_NE(found, std::string::npos) << "\"" << l << "\" (in this order) missing from:\n" << out;
        if (found != std::string::npos) at = found + l.size();
    }
}

int count(const std::string& out, const std::regex& line) {
    return int(std::distance(std::sregex_iterator(out.begin(), out.end(), line), std::sregex_iterator()));
}

// The story adds up: as many shot lines as shots in the sum, as many holds, and the coins of every
// line are the coins earned.
TEST(PlayStory, TheDemoTellsTheWinningClimbOfLevelOne) {
    TempDir tmp;
    const std::string out =
        story(tmp, fs::path(HOLDFAST_DATA_DIR) / "levels" / "solutions" / "level_01.json", 20000);
    expectLines(out, {"level 1 starts: a 12 m climb to the top, ", " arrows to shoot", "shot 1 (",
                      "the arrow stuck within reach: the climber goes for it", "hold 1 reached, hands ",
                      "(+5$)", "pulled up onto the top (+", "reached the top: LEVEL COMPLETE",
                      "In short: won level 1 after ", "frames="});
    std::smatch sum;
    ASSERT_TRUE(std::regex_search(
        out, sum,
        std::regex(R"(: (\d+) of (\d+) arrows.* shot, (\d+) stuck in the wall, (\d+) holds?, )"
                   R"((\d+) pick-ups?, (\d+) coins earned \(balance (\d+)\$\)\.)")))
        << out;
    EXPECT_EQ(count(out, std::regex(R"(\n +[0-9.]+ s  shot \d+ \()")), std::stoi(sum[1])) << out;
    EXPECT_EQ(count(out, std::regex(R"(the arrow stuck)")), std::stoi(sum[3])) << out;
    EXPECT_EQ(count(out, std::regex(R"(hold \d+ reached)")), std::stoi(sum[4])) << out;
    EXPECT_EQ(count(out, std::regex(R"(picked up )")), std::stoi(sum[5])) << out;
    int coins = 0;
    const std::regex paid(R"(\(\+(\d+)\$\))");
    for (auto m = std::sregex_iterator(out.begin(), out.end(), paid); m != std::sregex_iterator(); ++m)
        coins += std::stoi((*m)[1]);
    EXPECT_EQ(coins, std::stoi(sum[6])) << out;
    EXPECT_EQ(sum[6], sum[7]) << "a fresh store: the balance is what was earned";
    EXPECT_GE(std::stoi(sum[4]), 3) << "a climb of holds";
}

TEST(PlayStory, EachWayToLoseIsToldAsThePlayerSawIt) {
    struct Case {
        const char* what;
        json script;
        int frames;
        std::string ending;
    };
    auto fixture = [](const char* name) {
        return json::parse(
            slurp(fs::path(HOLDFAST_FIXTURES_DIR) / "scripts" / (std::string(name) + ".json")));
    };
    const json waitOnLevelTwo = {{"store", {{"FirstRun", {{"int", 0}}}, {"CurrentLevel", {{"int", 2}}}}},
                                 {"events", {{{"frame", 3}, {"click", "Canvas/Start Panel/Start Button"}}}}};
    const Case cases[] = {
        {"waiting on level 2", waitOnLevelTwo, 1200, "LEVEL FAILED: the lava caught the climber"},
        {"a leap", fixture("wrong_jump"), 900, "LEVEL FAILED: leapt for a hold out of reach and fell"},
        {"an arrow in the climber", fixture("arrow_hits_climber"), 900,
         "LEVEL FAILED: an arrow knocked the climber off its hold"},
        {"no arrows", fixture("out_of_arrows"), 900, "LEVEL FAILED: out of arrows with no hold left"},
    };
    for (const Case& c : cases) {
        TempDir tmp(std::string("story-") + c.what);
        const fs::path file = tmp.path / "script.json";
        std::ofstream(file) << c.script.dump();
        expectLines(story(tmp, file, c.frames), {c.ending, "In short: lost level"});
    }
}

}  // namespace
