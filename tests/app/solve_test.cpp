// `holdfast solve`: it wins level 1 from a fresh store and writes a script that replays to a win, the same
// seed gives the same script, and a level that cannot be won is reported as such with exit status 1.
#include <gtest/gtest.h>

#include <string>

#include "app/program_run.h"

namespace {

using namespace program_run;

// One solve of the shipped level 1, shared by the tests that read it.
class SolveLevelOne : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_tmp = new TempDir("solve-level-1");
        s_result = new Result(run("solve --level 1 --seed 3 --jobs 2 --data " + quoted(HOLDFAST_DATA_DIR) +
                                      " --out " + quoted(s_tmp->path / "out"),
                                  *s_tmp));
    }
    static void TearDownTestSuite() {
        delete s_result;
        delete s_tmp;
    }
    static fs::path script() { return s_tmp->path / "out" / "level_01.json"; }
    static TempDir* s_tmp;
    static Result* s_result;
};
TempDir* SolveLevelOne::s_tmp = nullptr;
Result* SolveLevelOne::s_result = nullptr;

TEST_F(SolveLevelOne, WinsFromAFreshStoreAndItsScriptReplaysToAWin) {
    ASSERT_EQ(s_result->status, 0) << s_result->out << s_result->err;
    EXPECT_NE(s_result->out.find("Level 1 (level 1): won with "), std::string::npos) << s_result->out;
    EXPECT_NE(s_result->out.find(" of 10 shots"), std::string::npos) << s_result->out;
    const json written = json::parse(slurp(script()));
    EXPECT_EQ(written["seed"], 3);
    EXPECT_EQ(written["store"]["CurrentLevel"], json({{"int", 1}}));

    // The real program, told nothing but the script: its recorded seed is the one used.
    TempDir tmp("solve-replay");
    const fs::path dump = tmp.path / "dump.json";
    const Result r =
        run("--headless --frames 5000 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                quoted(tmp.path / "save") + " --input " + quoted(script()) + " --dump " + quoted(dump),
            tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(slurp(dump)).back();
    EXPECT_EQ(panels(s), "0001");
    EXPECT_EQ(store(s, "CurrentLevel"), json({{"int", 2}}));
    EXPECT_EQ(fields(s, "Crossbow Platform/Crossbow Rig", "Arbalet")["ArrowsShot"],
              written["about"]["shots"]);
}

TEST_F(SolveLevelOne, TheSameSeedGivesTheSameScriptWhateverTheJobs) {
    ASSERT_EQ(s_result->status, 0);
    TempDir tmp("solve-again");
    const Result again = run("solve --level 1 --seed 3 --jobs 1 --data " + quoted(HOLDFAST_DATA_DIR) +
                                 " --out " + quoted(tmp.path / "out"),
                             tmp);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(slurp(tmp.path / "out" / "level_01.json"), slurp(script()));
}

TEST(Solve, ReportsNotWonWithStatusOneWhenTheAllowanceIsTooSmall) {
    // A copy of the data whose tallest wall allows a single arrow.
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    fs::copy(HOLDFAST_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path level = data / "levels" / "level_20.json";
    json doc = json::parse(slurp(level));
    for (json& c : doc["templates"][0]["components"])
        if (c["type"] == "LevelInfo") c["fields"]["arrowCount"] = 1;
    std::ofstream(level) << doc.dump();

    const Result r =
        run("solve --level 20 --jobs 2 --data " + quoted(data) + " --out " + quoted(tmp.path / "out"), tmp);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Level 20 (level 20): not won: the best climb reached "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" of 1 shots"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp.path / "out" / "level_20.json"));
}

// A win on the largest level number leaves the stored level there (the game holds it at its largest):
// the replay of the script is a win all the same.
TEST(Solve, AWinOnTheLargestLevelNumberIsReported) {
    TempDir tmp("solve-largest");
    const Result r = run("solve --level 2147483647 --jobs 2 --data " + quoted(HOLDFAST_DATA_DIR) + " --out " +
                             quoted(tmp.path / "out"),
                         tmp);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" (level 2147483647): won with "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(tmp.path / "out" / "level_2147483647.json"));
}

TEST(Solve, BadUsageExitsWithStatusTwo) {
    for (const char* args :
         {"solve", "solve --level 1 --all", "solve --level 0", "--headless solve --level 1"}) {
        SCOPED_TRACE(args);
        TempDir tmp("solve-usage");
        const Result r = run(args, tmp);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("solve"), std::string::npos) << r.err;
    }
}

}  // namespace
