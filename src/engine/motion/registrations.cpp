// Registrations of the animation records (clips, keys, events, controller parts) and the animator, so
// design data describes them with the same reader as every component.
#include "platform/animation.h"
#include "platform/registry.h"

namespace platform {

HF_REGISTER_ENUM(AnimatorParameterType, "Trigger", "Bool");

HF_REGISTER_RECORD(PositionKey, [](auto& t) {
    t.field("time", &PositionKey::time);
    t.field("value", &PositionKey::value).required();
});

HF_REGISTER_RECORD(RotationKey, [](auto& t) {
    t.field("time", &RotationKey::time);
    t.field("value", &RotationKey::value).required();
});

HF_REGISTER_RECORD(AnimationTrack, [](auto& t) {
    t.field("path", &AnimationTrack::path);
    t.field("positions", &AnimationTrack::positions);
    t.field("rotations", &AnimationTrack::rotations);
});

HF_REGISTER_RECORD(AnimationEvent, [](auto& t) {
    t.field("time", &AnimationEvent::time);
    t.field("operation", &AnimationEvent::operation).required();
    t.field("stringParameter", &AnimationEvent::stringParameter);
    t.field("floatParameter", &AnimationEvent::floatParameter);
    t.field("intParameter", &AnimationEvent::intParameter);
    t.invariant("time", "must not be negative", [](const AnimationEvent& e) { return e.time >= 0; });
});

HF_REGISTER_RECORD(AnimationClip, [](auto& t) {
    t.field("name", &AnimationClip::name);
    t.field("duration", &AnimationClip::duration);
    t.field("loop", &AnimationClip::loop);
    t.field("tracks", &AnimationClip::tracks);
    t.field("events", &AnimationClip::events);
    t.invariant("duration", "must not be negative", [](const AnimationClip& c) { return c.duration >= 0; });
    t.invariant("events", "must lie within the clip's duration", [](const AnimationClip& c) {
        for (const AnimationEvent& e : c.events)
            if (e.time > c.duration) return false;
        return true;
    });
});

HF_REGISTER_RECORD(AnimatorParameter, [](auto& t) {
    t.field("name", &AnimatorParameter::name).required();
    t.field("type", &AnimatorParameter::type);
    t.field("default", &AnimatorParameter::defaultBool);
});

HF_REGISTER_RECORD(AnimatorCondition, [](auto& t) {
    t.field("parameter", &AnimatorCondition::parameter).required();
    t.field("value", &AnimatorCondition::value);
});

HF_REGISTER_RECORD(AnimatorTransition, [](auto& t) {
    t.field("from", &AnimatorTransition::from);
    t.field("to", &AnimatorTransition::to).required();
    t.field("conditions", &AnimatorTransition::conditions);
    t.field("hasExitTime", &AnimatorTransition::hasExitTime);
    t.field("exitTime", &AnimatorTransition::exitTime);
    t.field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
});

HF_REGISTER_COMPONENT(Animator, [](auto& t) {
    t.property("controller", &Animator::controller, &Animator::setController);
    t.state("state", [](const Animator& a) { return std::string(a.currentStateName()); });
    t.state("stateTime", [](const Animator& a) { return a.stateTime(); });
    t.op("SetTrigger", [](Animator& a, const std::string& name) { a.setTrigger(name); });
    t.op("Play", [](Animator& a, const std::string& name) { a.play(name); });
});

}  // namespace platform

namespace engine {
// Referenced by the registry so the static library keeps this file and its registrations.
void linkBuiltinAnimationRegistrations() {}
}  // namespace engine
