// Registrations of the animation records (clips, keys, events, controller parts), the animator, the
// Bezier path, the particle system and the tracer, so design data describes them with the same reader as
// every component.
#include "platform/animation.h"
#include "platform/bezier_path.h"
#include "platform/particles.h"
#include "platform/registry.h"

namespace platform {

// Only the texts are listed here, not the enumerators, so a change to AnimatorParameterType has to
// be matched in this list by hand.
HF_REGISTER_ENUM(AnimatorParameterType, "Trigger", "Bool");

HF_REGISTER_RECORD(PositionKey, [](auto& t) {
    t.field("time", &PositionKey::time);
    // Only the value is marked required; a key may leave out its time.
    t.field("value", &PositionKey::value).required();
});

HF_REGISTER_RECORD(RotationKey, [](auto& t) {
    t.field("time", &RotationKey::time);
    t.field("value", &RotationKey::value).required();
});

HF_REGISTER_RECORD(AnimationTrack, [](auto& t) {
    // None of the three is marked required, so a track can give positions alone or rotations
    // alone.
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
    // Only the lower bound is checked here, because an event does not know its clip; AnimationClip
    // checks the upper one. A NaN time fails the comparison and so breaks the rule too.
    t.invariant("time", "must not be negative", [](const AnimationEvent& e) { return e.time >= 0; });
});

HF_REGISTER_RECORD(AnimationClip, [](auto& t) {
    t.field("name", &AnimationClip::name);
    t.field("duration", &AnimationClip::duration);
    t.field("loop", &AnimationClip::loop);
    t.field("tracks", &AnimationClip::tracks);
    t.field("events", &AnimationClip::events);
    // Zero is allowed. Together with the two event rules, such a clip can then hold events at time
    // 0 only.
    t.invariant("duration", "must not be negative", [](const AnimationClip& c) { return c.duration >= 0; });
    // The end itself counts as inside: with a duration of 0.5 an event at 0.5 passes and one at
    // 0.6 fails. A clip without events passes. A NaN event time would slip through this
    // comparison, but the event's own rule catches it.
    t.invariant("events", "must lie within the clip's duration", [](const AnimationClip& c) {
        for (const AnimationEvent& e : c.events)
            if (e.time > c.duration) return false;
        return true;
    });
});

HF_REGISTER_RECORD(AnimatorParameter, [](auto& t) {
    t.field("name", &AnimatorParameter::name).required();
    t.field("type", &AnimatorParameter::type);
    // The data key differs from the member's name, so renaming one does not rename the other.
    t.field("default", &AnimatorParameter::defaultBool);
});

HF_REGISTER_RECORD(AnimatorCondition, [](auto& t) {
    t.field("parameter", &AnimatorCondition::parameter).required();
    t.field("value", &AnimatorCondition::value);
});

HF_REGISTER_RECORD(AnimatorTransition, [](auto& t) {
    t.field("from", &AnimatorTransition::from);
    // Only the target state is marked required; a transition may be given without `from`.
    t.field("to", &AnimatorTransition::to).required();
    t.field("conditions", &AnimatorTransition::conditions);
    t.field("hasExitTime", &AnimatorTransition::hasExitTime);
    t.field("exitTime", &AnimatorTransition::exitTime);
    t.field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
});

HF_REGISTER_COMPONENT(Animator, [](auto& t) {
    t.property("controller", &Animator::controller, &Animator::setController);
    // Builds a string of its own, so the reported value does not depend on the animator's storage.
    t.state("state", [](const Animator& a) { return std::string(a.currentStateName()); });
    t.state("stateTime", [](const Animator& a) { return a.stateTime(); });
    // The wrappers give both ops exactly one string argument and pass no result back.
    t.op("SetTrigger", [](Animator& a, const std::string& name) { a.setTrigger(name); });
    t.op("Play", [](Animator& a, const std::string& name) { a.play(name); });
});

HF_REGISTER_COMPONENT(BezierPath, [](auto& t) {
    // setControlPoints refuses a bad count and keeps the points the path had, so the invariant
    // below judges the points really held, not the ones offered.
    t.property("points", &BezierPath::controlPoints, &BezierPath::setControlPoints);
    t.property("normalsAngle", &BezierPath::normalsAngle, &BezierPath::setNormalsAngle);
    // 4, 7 and 10 points pass; 5 fails, since (5 - 1) % 3 is 1. The test for at least 4 comes
    // first, so an empty path is turned down before 1 is subtracted from an unsigned zero.
    t.invariant("points", "must hold 1 + 3 per segment control points",
                [](const BezierPath& p) { return p.pointCount() >= 4 && (p.pointCount() - 1) % 3 == 0; });
});

HF_REGISTER_COMPONENT(ParticleSystem, [](auto& t) {
    // The setter turns negative and NaN durations into 0, which is why no invariant guards them.
    // An effect of duration 0 stops on its first update even when it loops.
    t.property("duration", &ParticleSystem::duration, &ParticleSystem::setDuration);
    t.property("loop", &ParticleSystem::loop, &ParticleSystem::setLoop);
    // Read once, in onAwake, so setting it later does not start the effect.
    t.property("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::setPlayOnAwake);
    t.property("emissionRateOverTime", &ParticleSystem::emissionRateOverTime,
               &ParticleSystem::setEmissionRateOverTime);
    t.state("playing", [](const ParticleSystem& p) { return p.isPlaying(); });
    t.state("playCount", [](const ParticleSystem& p) { return p.playCount(); });
    // Bound to play and not to playAsDecoration, so a play asked for through this op is recorded
    // as a "particles" event.
    t.op("Play", &ParticleSystem::play);
    t.op("Stop", &ParticleSystem::stop);
});

HF_REGISTER_COMPONENT(Tracer, [](auto& t) {
    // These are plain fields with no setter to correct a bad value, so the invariants below are
    // what checks them.
    t.field("speed", &Tracer::speed);
    t.field("gravity", &Tracer::gravity);
    t.field("life", &Tracer::life);
    t.field("length", &Tracer::length);
    t.field("width", &Tracer::width);
    t.field("color", &Tracer::color);
    t.state("flying", [](const Tracer& r) { return r.isFlying(); });
    t.state("launchCount", [](const Tracer& r) { return r.launchCount(); });
    // Tracer::onUpdate ends a flight once its age reaches `life`. A NaN would make that comparison
    // false on each frame and the tracer would not land; it fails this test as well.
    t.invariant("life", "must be positive", [](const Tracer& r) { return r.life > 0; });
    t.invariant("length", "must not be negative", [](const Tracer& r) { return r.length >= 0; });
});

}  // namespace platform

// Named by the engine's link options (src/engine/CMakeLists.txt), so a program that links the engine
// as a static library keeps this file and its registrations.
extern "C" void holdfast_keep_motion_registrations() {}
