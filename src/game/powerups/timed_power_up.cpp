/*
 * Runs the countdown on the game manager, then ends the effect and removes the pick-up.
 */
#include "game/powerups/timed_power_up.h"

#include "game/session/game_manager.h"
#include "platform/registry.h"

namespace game {

void TimedPowerUp::UsePowerUp() {
    // A second use restarts the countdown: with duration 5, using it again after 3 seconds ends it
    // at 8.
    if (timerRoutine.valid()) {
        if (GameManager* gm = GameManager::Instance.get()) gm->stopRoutine(timerRoutine);
        timerRoutine = {};
    }
    if (GameManager* gm = GameManager::Instance.get()) timerRoutine = gm->startRoutine(Timer());
}

platform::Routine TimedPowerUp::Timer() {
    if (useUnsclaedTime)
        co_await platform::WaitRealSeconds{duration};
    else
        co_await platform::WaitSeconds{duration};
    StopPowerUp();
    // The qualified call goes straight to the removal; a virtual one would start the timer again.
    PowerUp::UsePowerUp();
    timerRoutine = {};
}

HF_REGISTER_BASE(TimedPowerUp, [](auto& t) {
    t.base(platform::tag<PowerUp>);
    t.field("duration", &TimedPowerUp::duration);
    t.state("timerRoutine", &TimedPowerUp::timerRoutine);
    t.field("useUnsclaedTime", &TimedPowerUp::useUnsclaedTime);
});

}  // namespace game
