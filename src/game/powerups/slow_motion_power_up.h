// Slow motion: the whole game runs at `timeScale` for `duration` real seconds.
#pragma once

#include <string_view>

#include "game/powerups/timed_power_up.h"

namespace game {

/// Lowers the global time scale while its timer runs.
class SlowMotionPowerUp : public platform::ComponentOf<SlowMotionPowerUp, TimedPowerUp> {
  public:
    static constexpr std::string_view TypeName = "SlowMotionPowerUp";

    float timeScale = 1;  ///< the global time scale while the effect lasts (1 = normal speed)

    /// Counts its duration in real time, whatever the template says, so its own slowing cannot stretch it.
    void onAwake() override;
    /// Starts the timer, then slows the game.
    void UsePowerUp() override;

  protected:
    /// Back to normal speed.
    void StopPowerUp() override;
};

}  // namespace game
