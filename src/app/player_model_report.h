// What the player model's runs of a level add up to, and the table `holdfast solve --player-model
// --report FILE` writes (docs/player-model.md is one).
#pragma once

#include <string>
#include <vector>

#include "app/player_model.h"
#include "app/solve_report.h"

namespace app {

/// A level's runs, summed up.
struct PlayerModelSummary {
    int runs = 0;
    int wins = 0;
    double closestLavaMean = 0;   ///< per run the lava's closest approach to the hands, averaged (metres)
    double closestLavaLeast = 0;  ///< and the closest of all runs
    double arrowsLeftAtWin = 0;   ///< arrows left at the win, averaged over the won runs
    double arrowsNeeded = 0;      ///< arrows shot over the allowance (pick-ups counted), won runs' mean
    double stuckHeight = 0;       ///< hands' height of the last hold of the lost runs, averaged
    int byArrows = 0, byLava = 0, byFall = 0, byTrap = 0, byTimeout = 0;  ///< lost runs by cause
    int traps = 0;                                                        ///< runs that met a trap
    int missesInARow = 0;       ///< the longest row of shots that reached no hold, over the runs
    double ringOffset = 0;      ///< the ring's distance from the aimed point at the lift, mean (metres)
    bool steadyPlayed = false;  ///< the level's solution was played at a steady pace
    bool steadyWon = false;
    double steadyClosestLava = 0;  ///< the lava's closest approach at that pace (metres)
    double steadyClosestAt = 0;    ///< the hands' height there (metres)
    double steadyLastGap = 0;      ///< the gap leaving the last hold before the win (metres)
};

/// Sums up the runs (runs that could not play count as lost by timeout).
PlayerModelSummary summarise(const std::vector<PlayerRun>& runs);

/// The Markdown table's heading lines.
std::string playerModelHead();
/// One row of the table.
std::string playerModelRow(const LevelFacts& facts, const PlayerModelSummary& s);
/// The whole report: a heading, the model's habits, what the columns mean, then `table`.
std::string playerModelDocument(const std::string& table, int runs);

}  // namespace app
