/*
 * Runs a pick-up's timed life as one routine that grows it, shrinks it and then destroys it.
 */
#include "game/powerups/power_up_scaler_effect.h"

#include "platform/registry.h"

namespace game {

void PowerUpScalerEffect::onStart() {
    startRoutine(Sequence());
}

platform::Routine PowerUpScalerEffect::Sequence() {
    platform::SceneObject& self = *gameObject();
    // Set before the first tween, so that growth starts from nothing and not from the template's
    // scale.
    self.transform().setLocalScale(platform::Vector3::zero());
    tween = platform::Tween::scale(self, maxScale, BornDuration);
    co_await platform::waitForTween(tween);
    tween = platform::Tween::scale(self, platform::Vector3::zero(), DeathDuration);
    co_await platform::waitForTween(tween);
    // Looked up again because the object may have gone during the waits.
    if (platform::SceneObject* o = gameObject()) scene()->destroy(o);
}

void PowerUpScalerEffect::onDestroy() {
    // The routine stops first, so that ending the tween cannot carry it into its next step.
    stopAllRoutines();
    if (tween.valid())
        if (platform::Tracked* target = tween.target()) platform::Tween::killAll(target);
}

HF_REGISTER_COMPONENT(PowerUpScalerEffect, [](auto& t) {
    t.field("maxScale", &PowerUpScalerEffect::maxScale);
    t.field("BornDuration", &PowerUpScalerEffect::BornDuration);
    t.field("DeathDuration", &PowerUpScalerEffect::DeathDuration);
    t.state("tween", &PowerUpScalerEffect::tween);
});

}  // namespace game
