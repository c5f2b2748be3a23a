// The modes of the program once the command line is parsed.
#pragma once

#include "app/options.h"

namespace app {

/// Runs the headless mode; returns the exit status.
int runHeadless(const Options& options);
/// Validates a data folder and prints the result; returns the exit status.
int runCheckData(const Options& options);

}  // namespace app
