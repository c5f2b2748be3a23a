#include "game/hazards/shark.h"

#include "platform/registry.h"

namespace game {

void Shark::onAwake() {
    startRoutine(Patrol());
}

platform::Routine Shark::Patrol() {
    // The point's world x is the target of the shark's local x.
    auto leg = [this](const platform::Ref<platform::SceneObject>& point) {
        const float x = point ? point->transform().position().x : transform()->localPosition().x;
        tween = platform::Tween::localMoveX(*gameObject(), x, moveDuration);
        return platform::waitForTween(tween);
    };
    co_await leg(firstPoint);
    for (;;) {
        transform()->rotate({0, 180, 0});
        co_await leg(SecondPoint);
        transform()->rotate({0, 180, 0});
        co_await leg(firstPoint);
    }
}

void Shark::MoveToTarget(platform::SceneObject& target) {
    stopAllRoutines();  // the patrol never comes back
    if (tween.valid())
        if (platform::Tracked* moving = tween.target()) platform::Tween::killAll(moving);
    // Aimed where the target is now; the lunge does not follow it afterwards.
    const platform::Vector3 at = target.transform().position();
    tween = platform::Tween::move(*gameObject(), at, moveToTargetDuration);
    transform()->lookAt(at);
}

HF_REGISTER_COMPONENT(Shark, [](auto& t) {
    t.field("firstPoint", &Shark::firstPoint).required();
    t.field("SecondPoint", &Shark::SecondPoint).required();
    t.field("moveDuration", &Shark::moveDuration);
    t.field("moveToTargetDuration", &Shark::moveToTargetDuration);
    t.state("tween", &Shark::tween);
    // A leg of no length would turn the patrol into a loop that never waits a frame.
    t.invariant("moveDuration", "must be positive", [](const Shark& s) { return s.moveDuration > 0; });
});

}  // namespace game
