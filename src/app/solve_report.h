// What the level table says about each level: its geometry and lava from the design data, and what the
// solver needed to win it. `holdfast solve --report FILE` writes the table; docs/levels.md is one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/data/files.h"

namespace app {

/// A level as the design data builds it.
struct LevelFacts {
    int level = 1;     ///< stored level number
    std::string name;  ///< template
    double wallHeight = 0, wallWidth = 0;
    int plates = 0;                     ///< metal plates on the wall
    double plateArea = 0;               ///< their front area, square metres
    double lavaStart = 0, lavaEnd = 0;  ///< rising speeds, metres per second
    int allowance = 0;                  ///< arrowCount
};

/// What the solver found for a level.
struct LevelSolved {
    bool won = false;
    int shots = 0;
    double robustness = 0;
    double time = 0;  ///< game time to the won panel, seconds
};

/// The level templates of the data's `GameData` in play order (empty with `error` set when missing).
std::vector<std::string> levelNames(const engine::DataSet& data, std::string& error);
/// The facts of stored level `level` (play wraps after the last template); nullopt with `error` set
/// when its template lacks a wall, a LevelInfo or an arrowCount.
std::optional<LevelFacts> levelFacts(const engine::DataSet& data, int level, std::string& error);

/// The Markdown table's heading lines.
std::string tableHead();
/// One row of the table.
std::string tableRow(const LevelFacts& facts, const LevelSolved& solved);
/// The whole report: a heading, what the columns mean, then `table` (head and rows).
std::string levelsDocument(const std::string& table);

}  // namespace app
