// The player model of `holdfast solve --player-model`: its spots follow its habits and its own seed, a
// whole run of it gives the same table for the same seed whatever the jobs, and a level whose wall is
// all metal is reported as a trap.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/player_model.h"
#include "app/program_run.h"

namespace {

using namespace program_run;

TEST(PlayerModel, SpotsFollowTheHabitsAndTheSeed) {
    const app::WallRect wall{-4, 0, 4, 17};
    const std::vector<app::WallRect> plates{{-4, 6, -1, 8}, {1, 3, 2.5, 4.5}, {-4, 15.5, 4, 17}};
    struct Case {
        double x, y;
        bool found;  // a spot off the plates and on the wall exists
    } cases[] = {{0, 1, true}, {3.5, 9, true}, {-3.5, 9, true}, {0, 12, true}, {0, 14.5, false}};
    for (const Case& c : cases)
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            app::ModelRandom a(seed), b(seed);
            const app::SpotChoice s = app::chooseSpot(a, c.x, c.y, wall, plates);
            const app::SpotChoice again = app::chooseSpot(b, c.x, c.y, wall, plates);
            EXPECT_EQ(s.x, again.x);
            EXPECT_EQ(s.y, again.y);
            ASSERT_EQ(s.found, c.found) << c.x << ", " << c.y << " seed " << seed;
            const double side = std::abs(s.x - c.x);
            EXPECT_GE(side, app::Habits.sideMin - 1e-9);
            EXPECT_LE(side, app::Habits.sideMax + 1e-9);
            EXPECT_LE(s.y, std::min(c.y + app::Habits.up + app::Habits.upSpread,
                                    wall.top - app::Habits.wallMargin));
            if (!s.found) continue;  // every spot drawn was on a plate: the last one is shot at anyway
            EXPECT_GE(s.x, wall.left + app::Habits.wallMargin);
            EXPECT_LE(s.x, wall.right - app::Habits.wallMargin);
            for (const app::WallRect& p : plates)
                EXPECT_FALSE(p.contains(s.x, s.y, app::Habits.plateMargin)) << s.x << ", " << s.y;
        }
    // The spot sits on either side of the hands, as often one as the other.
    app::ModelRandom r(7);
    int right = 0;
    for (int i = 0; i < 400; ++i) right += app::chooseSpot(r, 0, 1, wall, {}).x > 0;
    EXPECT_GT(right, 160);
    EXPECT_LT(right, 240);
}

// Level 1 played by the model, the table it writes.
TEST(PlayerModel, TheSameSeedGivesTheSameTableWhateverTheJobs) {
    TempDir tmp;
    auto play = [&](int jobs, const char* name) {
        const Result r =
            run("solve --player-model --level 1 --runs 3 --seed 5 --jobs " + std::to_string(jobs) +
                    " --data " + quoted(HOLDFAST_DATA_DIR) + " --report " + quoted(tmp.path / name),
                tmp);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r;
    };
    const Result one = play(1, "one.md");
    const Result three = play(3, "three.md");
    const std::string report = slurp(tmp.path / "one.md");
    EXPECT_EQ(report, slurp(tmp.path / "three.md"));
    EXPECT_EQ(one.out.substr(0, one.out.find('[')), three.out.substr(0, three.out.find('[')));
    EXPECT_NE(report.find("# Levels as a new player plays them"), std::string::npos);
    EXPECT_NE(report.find("| Level | Runs | Win rate | Lava closest (m, mean / least) | Arrows left at win | "
                          "Arrows needed / allowance | Stuck at (m) | Stuck by (arrows / lava / fell / "
                          "trapped) | Misses in a row (most) | "
                          "Traps | Steady pace: lava closest (m) |"),
              std::string::npos)
        << report;
    // Level 1 is the first a player meets: it has no trap, and its solution climbs at a steady pace.
    const std::size_t row = report.find("| Level 1 | 3 | ");
    ASSERT_NE(row, std::string::npos) << report;
    std::vector<std::string> cells;
    std::stringstream line(report.substr(row + 1, report.find('\n', row) - row - 1));
    for (std::string cell; std::getline(line, cell, '|');) cells.push_back(cell.substr(1, cell.size() - 2));
    ASSERT_EQ(cells.size(), 11u) << report;
    EXPECT_NE(cells[2].find(" %"), std::string::npos) << cells[2];  // win rate
    if (cells[4] != "–") {  // some run won: it shot part of its arrows
        const double needed = std::stod(cells[5]);
        EXPECT_GT(needed, 0) << cells[5];
        EXPECT_LE(needed, 1) << cells[5];
    }
    EXPECT_EQ(cells[9], "0");  // traps
    EXPECT_EQ(cells[10].find("lost"), std::string::npos) << cells[10];
    EXPECT_NE(cells[10].find("(hands at "), std::string::npos) << cells[10];
    // A different seed draws other spots: the game plays differently.
    const Result other = run("solve --player-model --level 1 --runs 3 --seed 6 --jobs 3 --data " +
                                 quoted(HOLDFAST_DATA_DIR) + " --report " + quoted(tmp.path / "other.md"),
                             tmp);
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(slurp(tmp.path / "other.md"), report);
}

TEST(PlayerModel, AWallAllOfMetalIsATrap) {
    // A copy of the data whose level 2 has one plate over the whole wall: no aim gives a hold.
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    fs::copy(HOLDFAST_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path level = data / "levels" / "level_02.json";
    json doc = json::parse(slurp(level));
    for (json& c : doc["templates"][0]["children"])
        if (c.value("template", "") == "Metal Plate") {
            c["position"] = {0, 7.3, 5.94};
            c["scale"] = {5.6, 9.4, 1};
        }
    std::ofstream(level) << doc.dump();

    const Result r =
        run("solve --player-model --level 2 --runs 2 --jobs 2 --data " + quoted(data) + " --out " +
                quoted(tmp.path / "none") + " --report " + quoted(tmp.path / "trap.md"),
            tmp);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Level 2 (level 2): won 0 of 2,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("traps 2, lost by arrows 0 / lava 0 / fell 0 / trapped 2"), std::string::npos)
        << r.out;
    EXPECT_NE(slurp(tmp.path / "trap.md").find("| 0 / 0 / 0 / 2 | 1 | 2 | – |"), std::string::npos)
        << slurp(tmp.path / "trap.md");
}

}  // namespace
