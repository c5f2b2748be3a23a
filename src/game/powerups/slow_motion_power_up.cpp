/*
 * Ties the global time scale to the start and end of the inherited timer.
 */
#include "game/powerups/slow_motion_power_up.h"

#include "platform/registry.h"
#include "platform/time.h"

namespace game {

void SlowMotionPowerUp::onAwake() {
    useUnsclaedTime = true;
}

void SlowMotionPowerUp::UsePowerUp() {
    TimedPowerUp::UsePowerUp();
    platform::Time::setTimeScale(timeScale);
}

void SlowMotionPowerUp::StopPowerUp() {
    // Writes a plain 1; the scale in force before the pick-up is not remembered.
    platform::Time::setTimeScale(1);
}

HF_REGISTER_COMPONENT(SlowMotionPowerUp, [](auto& t) {
    t.base(platform::tag<TimedPowerUp>);
    t.field("timeScale", &SlowMotionPowerUp::timeScale);
});

}  // namespace game
