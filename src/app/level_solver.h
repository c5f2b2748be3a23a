// The search that proves a level winnable: shots tried one hold at a time from saved moments of one
// headless game, each try played to its end (the climber waiting again, dead, or the level won).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/solve_script.h"

namespace app {

/// What to solve and how.
struct SolveConfig {
    std::string dataDir;            ///< design data folder
    int level = 1;                  ///< stored level number
    std::uint64_t seed = 1;         ///< seed of the game's random generator
    int allowance = 0;              ///< shots allowed: the level template's arrowCount
    int jobs = 1;                   ///< tries played at once
    std::filesystem::path workDir;  ///< scratch folder
    /// Told after each hold found: shots so far and the hands' height.
    std::function<void(int shots, double height)> progress;
};

/// The search's answer.
struct SolveResult {
    std::string error;  ///< set when the level could not be played at all
    bool won = false;
    std::vector<TimedShot> shots;    ///< the winning shots (or the best climb found)
    std::vector<double> robustness;  ///< per shot: share of the aims one step around it that reach a hold
    double time = 0;                 ///< game time when the won panel showed
    int wonFrame = 0;
    double height = 0;  ///< best height of the hands reached
    int tries = 0;      ///< shots played in the search
};

/// Share of nearby aims that still reach a hold, over every shot (0 without shots).
double meanRobustness(const SolveResult& r);

/// Searches a winning row of shots. Runs the game in forked copies of this process; the calling
/// process itself never starts a game, so it can start the next one afterwards.
SolveResult solveLevel(const SolveConfig& config);

}  // namespace app
