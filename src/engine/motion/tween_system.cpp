// Tween run and the platform Tween handle and factories.
#include "engine/motion/tween_system.h"

#include <algorithm>

#include "engine/scene/scene_internal.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace engine {

using platform::detail::TweenProperty;
using platform::detail::TweenState;

namespace {

// A tween whose elapsed time is this close to its duration counts as done, so a 1 s tween ends after
// exactly 60 steps of 1/60 s despite float rounding.
constexpr double EndTolerance = 1e-5;

// Unclamped, so a share outside 0 to 1 is not cut off: from 0 to 10, a share of 1.1 gives 11.
platform::Vector3 lerp(platform::Vector3 a, platform::Vector3 b, float e) {
    return platform::Vector3::LerpUnclamped(a, b, e);
}

// Sets the tween's property to where the eased share `e` of the way takes it.
void applyEased(TweenState& s, platform::SceneObject* object, float e) {
    // `object` is null for Float and Vector, so those cases must not touch it. For the other
    // properties step has already made sure that it is there.
    switch (s.property) {
        case TweenProperty::Position:
            object->transform().setPosition(lerp(s.from, s.to, e));
            break;
        case TweenProperty::PositionX:
        case TweenProperty::PositionY:
        case TweenProperty::PositionZ: {
            platform::Transform& t = object->transform();
            // The position is read anew at each step and only one axis replaced. Tweens on
            // different axes of one object can therefore run together, and other code may move the
            // remaining axes meanwhile.
            platform::Vector3 p = t.position();
            // Single-axis tweens keep both ends in x, whichever axis they drive: from 2 to 6 at a
            // share of 0.25 gives 3.
            const float v = s.from.x + (s.to.x - s.from.x) * e;
            if (s.property == TweenProperty::PositionX)
                p.x = v;
            else if (s.property == TweenProperty::PositionY)
                p.y = v;
            else
                p.z = v;
            t.setPosition(p);
            break;
        }
        case TweenProperty::LocalPosition:
            object->transform().setLocalPosition(lerp(s.from, s.to, e));
            break;
        case TweenProperty::LocalX:
        case TweenProperty::LocalY:
        case TweenProperty::LocalZ: {
            platform::Transform& t = object->transform();
            // As with the world axes, the other two local coordinates keep whatever value they
            // have now.
            platform::Vector3 p = t.localPosition();
            const float v = s.from.x + (s.to.x - s.from.x) * e;
            if (s.property == TweenProperty::LocalX)
                p.x = v;
            else if (s.property == TweenProperty::LocalY)
                p.y = v;
            else
                p.z = v;
            t.setLocalPosition(p);
            break;
        }
        case TweenProperty::Rotation:
            // `to` holds the per-axis shortest turn, so from + to is the target angle set.
            object->transform().setRotation(platform::Quaternion::Euler(s.from + s.to * e));
            break;
        case TweenProperty::LocalScale:
            object->transform().setLocalScale(lerp(s.from, s.to, e));
            break;
        case TweenProperty::Float:
            // Calling an empty std::function throws. With the test, a tween without a setter still
            // runs its time and its callbacks.
            if (s.setFloat) s.setFloat(s.from.x + (s.to.x - s.from.x) * e);
            break;
        case TweenProperty::Vector:
            if (s.setVector) s.setVector(lerp(s.from, s.to, e));
            break;
    }
}

}  // namespace

TweenSystem::TweenSystem() = default;

TweenSystem::~TweenSystem() {
    // Handles outlive the scene; they must read as inactive.
    for (auto& s : m_tweens) s->killed = true;
}

// Makes the scene's system on first use. The cast is unchecked, so nothing but a TweenSystem may
// be put in this slot.
TweenSystem& TweenSystem::of(platform::Scene& scene) {
    auto& slot = tweensSlot(scene);
    if (!slot) slot = std::make_unique<TweenSystem>();
    return static_cast<TweenSystem&>(*slot);
}

platform::Tween TweenSystem::add(std::shared_ptr<TweenState> state) {
    // The list and the handle share one state, which is how kill or setEase on the handle reaches
    // the running tween. The copy must come before the move below, or the list would receive a
    // null pointer.
    m_tweens.push_back(state);
    return platform::Tween(std::move(state));
}

// Advances one tween: checks that its target lives, moves the time on, writes the value, then runs
// the callbacks. Callbacks therefore see the value already applied.
void TweenSystem::step(TweenState& s, float dt) {
    platform::SceneObject* object = nullptr;
    // Relies on the enum's order: properties up to LocalScale act on a scene object, later ones on
    // a setter. Tween::active and Tween::target use the same split, so a new object property must
    // be placed before LocalScale.
    if (s.property <= TweenProperty::LocalScale) {
        object = s.object.get();
        if (!object) {
            s.killed = true;  // target destroyed: stop silently
            return;
        }
    } else if (s.hasOwner && !s.owner.get()) {
        // The owner is gone, and the setter may refer to it, so the tween stops before the setter
        // is called. A tween without an owner runs on.
        s.killed = true;
        return;
    }

    s.elapsed += dt;
    // A zero duration counts as done at once, which also keeps the division below from dividing by
    // zero.
    const bool done = s.duration <= 0.0f || s.elapsed + EndTolerance >= s.duration;
    if (done) s.elapsed = s.duration;
    // The last step uses a share of exactly 1 instead of asking the ease, so the tween finishes on
    // its target. Before that the ease gets the share of time: 0.5 s into a 2 s tween is 0.25.
    const float e = done ? 1.0f : platform::evaluateEase(s.ease, float(s.elapsed / s.duration));

    applyEased(s, object, e);

    // A setter or callback may kill its own tween; a killed tween runs no further callbacks.
    if (s.killed) return;
    if (s.onUpdate) s.onUpdate();
    // `killed` is tested again because onUpdate may just have set it.
    if (!done || s.killed) return;
    // Set before the callback runs, so a handle used inside it already reads as completed and
    // Tween::onComplete refuses a new callback.
    s.completed = true;
    if (s.onComplete) {
        // Moved to a local so that the state lets go of the callback. One that captures its own
        // tween's handle would otherwise keep the state alive through itself. The member is
        // cleared explicitly because a moved-from std::function has no specified content.
        auto fn = std::move(s.onComplete);
        s.onComplete = nullptr;
        fn();
    }
}

void TweenSystem::advance(float dt) {
    // Zero, negative and NaN steps do nothing. A callback that calls advance is turned away too: a
    // nested pass would erase tweens while the outer one is still walking the list.
    if (!(dt > 0.0f) || m_advancing) return;
    m_advancing = true;
    // Tweens made by callbacks during this pass join from the next frame on.
    const std::size_t count = m_tweens.size();
    // Goes by index because a callback may add a tween, and the push_back can move the vector's
    // storage, which would invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        TweenState* s = m_tweens[i].get();  // stays alive: nothing is removed until the pass ends
        // Checked per tween, since a callback earlier in the same pass may have killed this one.
        if (!s->finished()) step(*s, dt);
    }
    m_advancing = false;
    // Only the list's share is dropped; a handle still held keeps its state and can be asked about
    // it.
    std::erase_if(m_tweens, [](const std::shared_ptr<TweenState>& s) { return s->finished(); });
}

// Only marks the tweens and leaves removal to advance, so callbacks may call it in the middle of a
// pass. Returns how many it newly killed. `identity` is compared as an address, and null returns
// early so that it cannot match tweens that were given no identity.
int TweenSystem::killAll(const platform::Tracked* target) {
    if (!target) return 0;
    int n = 0;
    for (auto& s : m_tweens) {
        if (!s->finished() && s->identity == target) {
            s->killed = true;
            ++n;
        }
    }
    return n;
}

int TweenSystem::killAllInCurrentScene(const platform::Tracked* target) {
    // Tweens only run in the scene being run.
    platform::Scene* scene = platform::Scene::current();
    // Looks at the slot directly instead of calling `of`, which would create a system just to find
    // it empty.
    if (!scene || !tweensSlot(*scene)) return 0;
    return static_cast<TweenSystem&>(*tweensSlot(*scene)).killAll(target);
}

// Killed tweens stay in the list until a pass ends, so its size would count too many.
std::size_t TweenSystem::activeCount() const {
    return std::size_t(
        std::count_if(m_tweens.begin(), m_tweens.end(), [](const auto& s) { return !s->finished(); }));
}

}  // namespace engine

namespace platform {

using detail::TweenProperty;
using detail::TweenState;

namespace {

float sanitisedDuration(float d) {
    return d > 0.0f ? d : 0.0f;
}  // NaN and negatives end at once

// The start value is taken when the tween is made, not at its first step. `object` tells later
// whether the target still lives, while `identity` is the plain address killAll looks for.
Tween objectTween(SceneObject& object, TweenProperty property, Vector3 from, Vector3 to, float duration) {
    auto s = std::make_shared<TweenState>();
    s->property = property;
    s->object = Ref<SceneObject>(&object);
    s->identity = &object;
    s->from = from;
    s->to = to;
    s->duration = sanitisedDuration(duration);
    return engine::TweenSystem::of(object.scene()).add(std::move(s));
}

// Value tweens run in their owner's scene, or in the scene being run.
Scene* sceneFor(const Tracked* owner) {
    if (owner) {
        // A destroyed object, or a component without a scene, falls through to the current scene.
        if (auto* o = dynamic_cast<const SceneObject*>(owner); o && o->isAlive()) return &o->scene();
        if (auto* c = dynamic_cast<const Component*>(owner))
            if (Scene* s = c->scene()) return s;
    }
    return Scene::current();
}

Tween valueTween(std::shared_ptr<TweenState> s, const Tracked* owner, float duration) {
    Scene* scene = sceneFor(owner);
    // The empty handle returned here accepts chained calls such as setEase or onComplete and
    // ignores them.
    if (!scene) {
        Log::error("[tween] no scene is running; the value tween was not started");
        return Tween();
    }
    if (owner) {
        // The const_cast is there because the reference is to a non-const Tracked. Without an
        // owner no identity is set, so only the handle can kill the tween.
        s->owner = Ref<Tracked>(const_cast<Tracked*>(owner));
        s->hasOwner = true;
        s->identity = owner;
    }
    s->duration = sanitisedDuration(duration);
    return engine::TweenSystem::of(*scene).add(std::move(s));
}

}  // namespace

Tween Tween::move(SceneObject& o, Vector3 to, float d) {
    return objectTween(o, TweenProperty::Position, o.transform().position(), to, d);
}
Tween Tween::moveX(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::PositionX, {o.transform().position().x, 0, 0}, {to, 0, 0}, d);
}
Tween Tween::moveY(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::PositionY, {o.transform().position().y, 0, 0}, {to, 0, 0}, d);
}
Tween Tween::moveZ(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::PositionZ, {o.transform().position().z, 0, 0}, {to, 0, 0}, d);
}
Tween Tween::localMove(SceneObject& o, Vector3 to, float d) {
    return objectTween(o, TweenProperty::LocalPosition, o.transform().localPosition(), to, d);
}
Tween Tween::localMoveX(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::LocalX, {o.transform().localPosition().x, 0, 0}, {to, 0, 0}, d);
}
Tween Tween::localMoveY(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::LocalY, {o.transform().localPosition().y, 0, 0}, {to, 0, 0}, d);
}
Tween Tween::localMoveZ(SceneObject& o, float to, float d) {
    return objectTween(o, TweenProperty::LocalZ, {o.transform().localPosition().z, 0, 0}, {to, 0, 0}, d);
}

Tween Tween::rotate(SceneObject& o, Vector3 toEuler, float d) {
    const Vector3 from = o.transform().eulerAngles();
    // Stores a turn per axis, not a target. From 350 to 10 degrees DeltaAngle gives 20, so the
    // angle runs 350, 360, 370, which is 10 again, instead of going back through 340 degrees.
    const Vector3 turn{Mathf::DeltaAngle(from.x, toEuler.x), Mathf::DeltaAngle(from.y, toEuler.y),
                       Mathf::DeltaAngle(from.z, toEuler.z)};
    return objectTween(o, TweenProperty::Rotation, from, turn, d);
}

Tween Tween::scale(SceneObject& o, Vector3 to, float d) {
    return objectTween(o, TweenProperty::LocalScale, o.transform().localScale(), to, d);
}
Tween Tween::scale(SceneObject& o, float to, float d) {
    return scale(o, Vector3{to, to, to}, d);
}

Tween Tween::to(std::function<float()> get, std::function<void(float)> set, float end, float d,
                const Tracked* owner) {
    auto s = std::make_shared<TweenState>();
    s->property = TweenProperty::Float;
    // The getter is read here, before a scene is looked for, and the steps do not read it again:
    // changes made to the value from outside are overwritten. Without a getter the tween starts at
    // 0.
    s->from = {get ? get() : 0.0f, 0, 0};
    s->to = {end, 0, 0};
    s->getFloat = std::move(get);
    s->setFloat = std::move(set);
    return valueTween(std::move(s), owner, d);
}

Tween Tween::to(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float d,
                const Tracked* owner) {
    auto s = std::make_shared<TweenState>();
    s->property = TweenProperty::Vector;
    // Without a getter the start is a default Vector3.
    s->from = get ? get() : Vector3{};
    s->to = end;
    s->getVector = std::move(get);
    s->setVector = std::move(set);
    return valueTween(std::move(s), owner, d);
}

int Tween::killAll(const Tracked* target) {
    return engine::TweenSystem::killAllInCurrentScene(target);
}

bool Tween::active() const {
    if (!m_state || m_state->finished()) return false;
    // A destroyed target ends the tween at once, even before the next frame notices.
    if (m_state->property <= TweenProperty::LocalScale) return static_cast<bool>(m_state->object);
    return !m_state->hasOwner || static_cast<bool>(m_state->owner);
}

// Stays false for a tween killed before its end.
bool Tween::completed() const {
    return m_state && m_state->completed;
}

// Still answers after the tween has finished, as long as the target itself lives.
Tracked* Tween::target() const {
    if (!m_state) return nullptr;
    if (m_state->property <= TweenProperty::LocalScale) return m_state->object.get();
    return m_state->hasOwner ? m_state->owner.get() : nullptr;
}

// Leaves the property at the value last written, and onComplete does not run. A finished tween is
// left alone, so a completed one is not marked killed as well.
void Tween::kill() {
    if (m_state && !m_state->finished()) m_state->killed = true;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    if (m_state) m_state->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    // On a tween that has already completed the callback is dropped, not called late.
    if (m_state && !m_state->completed) m_state->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    // Takes effect at the next step with the time already elapsed, so changing the ease in mid-run
    // can make the value jump.
    if (m_state) m_state->ease = ease;
    return *this;
}

float Tween::duration() const {
    return m_state ? m_state->duration : 0.0f;
}
float Tween::elapsed() const {
    return m_state ? float(m_state->elapsed) : 0.0f;
}

}  // namespace platform
