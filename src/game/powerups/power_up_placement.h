// The spawner's two draws, kept apart from its routine so that every outcome can be checked directly:
// which template a random number picks, and where near the climber's hands a pick-up goes.
#pragma once

#include <cstddef>
#include <vector>

#include "game/common/game_data.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace game {

/// Sum of every entry's weight, held to 0 .. the largest int.
int PowerUpProbabilitySum(const std::vector<PowerUpData>& powerUps);

/// Index of the entry that the draw `r` (0 .. sum - 1) picks: the first whose running total of weights
/// reaches r. Equality counts, so the first entry wins one draw more than its weight and the last one
/// draw fewer; with every weight 0 the first entry wins. `powerUps` must not be empty.
std::size_t ChoosePowerUp(const std::vector<PowerUpData>& powerUps, int r);

/// Spawner settings that shape the spot.
struct PowerUpPlacement {
    float wallLengthMultiplier = 1;  ///< fraction of the wall's half extents that may be used
    float minYDeltaLength = 0;       ///< lowest world height of a spot
};

/// Where a pick-up goes: from the hands `hands` along the unit-sphere point `u` turned upwards (its z
/// replaced by the hands' z), `distance` away, kept on the wall `wall`, 0.2 in front of the hands.
platform::Vector3 PowerUpSpot(platform::Vector3 hands, platform::Vector3 u, float distance,
                              const platform::Bounds& wall, const PowerUpPlacement& settings);

}  // namespace game
