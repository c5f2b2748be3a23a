// Every level of the shipped data is won by the script the solver found for it, replayed through the real
// program (headless, with the seed the script records), within the level's arrow allowance; and the level
// table in docs/levels.md says what the data and the scripts say.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/program_run.h"
#include "app/solve_report.h"
#include "engine/data/files.h"

namespace {

using namespace program_run;

const fs::path Solutions = fs::path(HOLDFAST_DATA_DIR) / "levels" / "solutions";

engine::DataSet shippedData() {
    engine::DataErrors errors;
    engine::DataSet data = engine::readDataFolder(HOLDFAST_DATA_DIR, errors);
    EXPECT_TRUE(errors.empty());
    return data;
}

// Stored level numbers 1 .. the number of templates in Levels.
std::vector<int> shippedLevels() {
    std::string error;
    std::vector<int> out;
    const std::size_t n = app::levelNames(shippedData(), error).size();
    for (std::size_t i = 1; i <= n; ++i) out.push_back(static_cast<int>(i));
    return out;
}

fs::path scriptFor(int level) {
    return Solutions / fmt::format("level_{:02d}.json", level);
}

std::string howToMakeOne(int level) {
    return fmt::format(
        "no winning script for level {0}: make one with `holdfast solve --level {0}` (it writes {1}), "
        "then refresh the table with `holdfast solve --all --report docs/levels.md`",
        level, scriptFor(level).string());
}

class LevelScripts : public testing::TestWithParam<int> {};

TEST_P(LevelScripts, TheSolversScriptWinsTheLevelWithinItsAllowance) {
    const int level = GetParam();
    std::string error;
    const auto facts = app::levelFacts(shippedData(), level, error);
    ASSERT_TRUE(facts) << error;
    const fs::path file = scriptFor(level);
    ASSERT_TRUE(fs::exists(file)) << howToMakeOne(level);
    const json script = json::parse(slurp(file));
    ASSERT_TRUE(script.contains("seed")) << file << " records no seed";
    const json& about = script["about"];

    TempDir tmp("level-script-" + std::to_string(level));
    const fs::path dump = tmp.path / "dump.json";
    // No --seed: the script's own is used. The script quits once the won panel shows.
    const Result r =
        run("--headless --frames 20000 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                quoted(tmp.path / "save") + " --input " + quoted(file) + " --dump " + quoted(dump),
            tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(slurp(dump)).back();

    EXPECT_EQ(fields(s, "Game Manager", "GameManager")["currentLevel"], facts->name);
    EXPECT_EQ(panels(s), "0001") << "the won panel alone";
    EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", level + 1}})) << "raised once";
    const json climber = fields(s, "Climber Scout", "Character");
    EXPECT_EQ(climber["die"], false);
    EXPECT_EQ(climber["WrongJump"], false);
    const int shot = fields(s, "Crossbow Platform/Crossbow Rig", "Arbalet")["ArrowsShot"].get<int>();
    EXPECT_LE(shot, facts->allowance) << "more shots than the level's arrowCount";
    EXPECT_EQ(shot, about["shots"].get<int>());
    // The record is rounded to a tenth, and the run ends the frame after the won panel showed.
    EXPECT_NEAR(s["time"].get<double>(), about["time"].get<double>(), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelScripts, testing::ValuesIn(shippedLevels()),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

TEST(LevelTable, DocsLevelsMatchesTheDataAndTheScripts) {
    const engine::DataSet data = shippedData();
    std::string table = app::tableHead();
    for (int level : shippedLevels()) {
        std::string error;
        const auto facts = app::levelFacts(data, level, error);
        ASSERT_TRUE(facts) << error;
        const fs::path file = scriptFor(level);
        if (!fs::exists(file)) {
            ADD_FAILURE() << howToMakeOne(level);
            continue;
        }
        const json about = json::parse(slurp(file))["about"];
        table += app::tableRow(*facts, {true, about["shots"].get<int>(), about["robustness"].get<double>(),
                                        about["time"].get<double>()});
    }
    EXPECT_EQ(slurp(fs::path(HOLDFAST_DATA_DIR).parent_path() / "docs" / "levels.md"),
              app::levelsDocument(table))
        << "refresh it with `holdfast solve --all --report docs/levels.md`";
}

}  // namespace
