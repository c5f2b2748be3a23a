// The game's one seeded random number generator.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace platform {

/// Seeded random numbers; the same seed gives the same sequence on every machine.
struct Random {
    /// Restarts the sequence from a seed.
    static void setSeed(std::uint64_t seed);
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int rangeInt(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive], both ends reachable.
    static float rangeFloat(float minInclusive, float maxInclusive);
    /// Float in [0, 1], both ends reachable.
    static float value();
    /// Uniformly distributed point inside (or on) the unit sphere.
    static Vector3 insideUnitSphere();
};

}  // namespace platform
