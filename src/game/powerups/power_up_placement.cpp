#include "game/powerups/power_up_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/assert.h"

namespace game {

namespace {

// Raised to the lower bound if below it, otherwise lowered to the upper bound if above it.
float clampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

int PowerUpProbabilitySum(const std::vector<PowerUpData>& powerUps) {
    // Added up wide: the data check refuses weights past the int range, but the sum never wraps.
    std::int64_t sum = 0;
    for (const PowerUpData& p : powerUps) sum += p.Probability;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

std::size_t ChoosePowerUp(const std::vector<PowerUpData>& powerUps, int r) {
    HF_ASSERT(!powerUps.empty());
    std::int64_t total = 0;
    for (std::size_t i = 0; i < powerUps.size(); ++i) {
        total += powerUps[i].Probability;
        if (total >= r) return i;
    }
    return powerUps.size() - 1;  // unreachable for r below the sum
}

platform::Vector3 PowerUpSpot(platform::Vector3 hands, platform::Vector3 u, float distance,
                              const platform::Bounds& wall, const PowerUpPlacement& settings) {
    // Never below the hands; the depth part is the hands' own z, as the spot has always been drawn.
    const platform::Vector3 d = platform::Vector3{u.x, std::fabs(u.y), hands.z}.normalized();
    const platform::Vector3 p = hands + d * distance;
    const platform::Vector3 e = wall.size() / 2.0f * settings.wallLengthMultiplier;
    const float x = clampTo(p.x, wall.center.x - e.x, wall.center.x + e.x);
    float y = p.y < settings.minYDeltaLength ? settings.minYDeltaLength : p.y;
    y = clampTo(y, wall.center.y - e.y, wall.center.y + e.y);
    return {x, y, hands.z - 0.2f};
}

}  // namespace game
