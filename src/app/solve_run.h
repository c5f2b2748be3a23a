// `holdfast solve`: proves levels winnable by playing them headless, writes each winning row of shots
// as an input script and prints a line per level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/data/files.h"

namespace app {

/// Runs the solve command; 0 when every level asked for was won, 1 when one was not, 2 for bad usage
/// or data.
int runSolve(const Options& options);

/// What a solve command reads before it plays: the data folder, its data and level names, and the
/// levels asked for (--level N or --all).
struct SolveInputs {
    std::string dataDir;
    engine::DataSet data;
    std::vector<std::string> names;
    std::vector<int> levels;
};
/// Reads them, the console log switched off (thousands of tries each log their game); prints every
/// problem and gives nullopt (exit status 2) when the data cannot be played.
std::optional<SolveInputs> readSolveInputs(const Options& options);

}  // namespace app
