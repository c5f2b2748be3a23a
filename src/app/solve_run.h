// `holdfast solve`: proves levels winnable by playing them headless, writes each winning row of shots
// as an input script and prints a line per level.
#pragma once

#include "app/options.h"

namespace app {

/// Runs the solve command; 0 when every level asked for was won, 1 when one was not, 2 for bad usage
/// or data.
int runSolve(const Options& options);

}  // namespace app
