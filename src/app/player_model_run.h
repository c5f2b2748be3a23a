// `holdfast solve --player-model`: plays levels many times with the player model and prints (and can
// write) per level the win rate, the lava's closest approach, the arrows left and where the runs stuck.
#pragma once

#include "app/options.h"

namespace app {

/// Runs the player model over the levels asked; 0 when every level was played, 2 for bad usage or data.
int runPlayerModel(const Options& options);

}  // namespace app
