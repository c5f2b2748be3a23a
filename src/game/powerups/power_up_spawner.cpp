// The session manager's power-up spawner: while a session lasts, a new pick-up appears near the
// climber's hands after each random delay, as long as the list is not over its limit.
#include <cstdint>

#include "game/climber/character.h"
#include "game/powerups/power_up_placement.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/random.h"

namespace game {

platform::Routine GameManager::PowerUpSpawner() {
    if (!gameData || gameData->powerUps.empty()) co_return;  // nothing to place
    const int probabilitySum = PowerUpProbabilitySum(gameData->powerUps);
    while (gameActive) {
        for (;;) {
            // "At most maxPowerUpsCount entries" schedules one more, so up to maxPowerUpsCount + 1 exist.
            if (static_cast<std::int64_t>(PowerUps.size()) <= maxPowerUpsCount) {
                co_await platform::WaitSeconds{
                    platform::Random::rangeFloat(minPowerUpAppearDelay, maxPowerUpAppearDelay)};
                // Even when the session ended during the wait: it still gets this one.
                SpawnPowerUp(probabilitySum);
                break;
            }
            if (!gameActive) co_return;
            // Entries whose pick-up is gone (collected, shrunk away, cleared by a reset) free their places.
            for (std::size_t i = 0; i < PowerUps.size();) {
                if (PowerUps[i])
                    ++i;
                else
                    PowerUps.erase(PowerUps.begin() + static_cast<std::ptrdiff_t>(i));
            }
            co_await platform::EndOfFrame{};
        }
    }
}

void GameManager::SpawnPowerUp(int probabilitySum) {
    if (!gameData || gameData->powerUps.empty()) return;
    const int r = probabilitySum > 0 ? platform::Random::rangeInt(0, probabilitySum) : 0;
    const PowerUpData& entry = gameData->powerUps[ChoosePowerUp(gameData->powerUps, r)];

    const Character* climber = character.get();
    LevelInfo* level = currentLevel();
    platform::SceneObject* tmpl = entry.powerUp.get();
    if (!climber || !level || !level->wallCollider || !tmpl) return;

    const platform::Vector3 u = platform::Random::insideUnitSphere();
    const float s = platform::Random::rangeFloat(minPowerUpsDistance, maxPowerUpsDistance);
    const platform::Vector3 spot = PowerUpSpot(climber->handsPivot(), u, s, level->wallCollider->bounds(),
                                               {wallLengthMultiplier, minYDeltaLength});
    PowerUps.emplace_back(
        scene()->instantiate(*tmpl, spot, tmpl->transform().rotation(), powerUpsParent.get()));
}

}  // namespace game
