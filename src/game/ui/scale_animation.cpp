/*
 * Runs an endless coroutine that tweens the object's scale back and forth, and starts it again on
 * enable if it has ended.
 */
#include "game/ui/scale_animation.h"

#include "platform/registry.h"
#include "platform/tween.h"

namespace game {

void ScaleAnimation::onAwake() {
    m_pulse = startRoutine(Pulse());
}

void ScaleAnimation::onEnable() {
    // An invalid handle means onAwake has not started a pulse yet; a running one must not get a
    // second loop driving the same scale.
    if (!m_pulse.valid() || m_pulse.running()) return;
    platform::Tween::killAll(gameObject());
    m_pulse = startRoutine(Pulse());
}

platform::Routine ScaleAnimation::Pulse() {
    platform::SceneObject& object = *gameObject();
    object.transform().setLocalScale(initScale);
    for (;;) {
        co_await platform::waitForTween(platform::Tween::scale(object, destScale, duration));
        co_await platform::waitForTween(platform::Tween::scale(object, initScale, duration));
    }
}

HF_REGISTER_COMPONENT(ScaleAnimation, [](auto& t) {
    t.field("initScale", &ScaleAnimation::initScale);
    t.field("destScale", &ScaleAnimation::destScale);
    t.field("duration", &ScaleAnimation::duration);
    t.invariant("duration", "must be positive", [](const ScaleAnimation& s) { return s.duration > 0; });
});

}  // namespace game
