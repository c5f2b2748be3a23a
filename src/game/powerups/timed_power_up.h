// A pick-up whose effect lasts a while. The timer runs on the session manager, not on the pick-up, so
// the effect ends on time even when the pick-up is gone (shrunk away, or cleared by a reset).
#pragma once

#include "game/powerups/power_up.h"
#include "platform/routine.h"

namespace game {

/// Base of the kinds that start an effect and stop it `duration` seconds later.
class TimedPowerUp : public PowerUp {
  public:
    float duration = 0;                    ///< how long the effect lasts, seconds
    platform::RoutineHandle timerRoutine;  ///< the running timer, or none
    bool useUnsclaedTime = false;          ///< count `duration` in real time instead of game time

    /// Starts (or restarts) the timer; the pick-up stays until the timer ends.
    void UsePowerUp() override;

  protected:
    /// Ends the effect when the timer runs out.
    virtual void StopPowerUp() = 0;

  private:
    platform::Routine Timer();
};

}  // namespace game
