// The animator: parameters, state machine, keyframes and events.
//
// One advance, in order: at most one transition (any-state transitions first, then the current state's,
// each in list order), so every state is played for at least one frame; then the current state's time
// moves on by dt x speeds, the events passed on the way fire (time 0 counts on the first advance in a
// state), and the keyframes are written at the new time. Transitions are instant (no cross-fade).
// A trigger set during the frame is therefore seen in the same frame's animation step.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/motion/animation_system.h"
#include "engine/scene/scene_internal.h"
#include "platform/animation.h"
#include "platform/log.h"

namespace platform {

namespace {

// A frame never plays more passes of a looping clip than this, so a tiny clip cannot stall a frame.
constexpr int MaxPassesPerAdvance = 64;

// Walks the path one part at a time: ".." climbs to the parent, "." and empty parts stay put,
// anything else names a child. "../Arm/Hand" goes to the parent, then its child Arm, then Hand; an
// empty path gives the root itself. A step that finds nothing ends the walk with null.
SceneObject* resolvePath(SceneObject& root, std::string_view path) {
    SceneObject* node = &root;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..")
            node = node->parent();
        else if (!part.empty() && part != ".")
            node = node->findChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node;
}

// Needs at least one key, in time order. Before the first key and after the last the end value
// holds. With x 0 at time 0 and x 10 at time 2, t = 0.5 gives the fraction 0.25 and x 2.5. The
// pair found has a.time <= t < b.time, so the divisor is above zero even when keys share a time.
Vector3 sample(const std::vector<PositionKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            const PositionKey& a = keys[i - 1];
            const PositionKey& b = keys[i];
            return Vector3::LerpUnclamped(a.value, b.value, (t - a.time) / (b.time - a.time));
        }
    return keys.back().value;
}

// Same search and same preconditions as for positions, with a spherical blend between the two
// keys.
Quaternion sample(const std::vector<RotationKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            const RotationKey& a = keys[i - 1];
            const RotationKey& b = keys[i];
            return Quaternion::Slerp(a.value, b.value, (t - a.time) / (b.time - a.time));
        }
    return keys.back().value;
}

// A clip of no length counts as not looping, which keeps the divisions and the fmod by its
// duration away from zero.
bool loops(const AnimationClip& clip) {
    return clip.loop && clip.duration > 0;
}

}  // namespace

void Animator::onAwake() {
    if (Scene* s = scene()) engine::AnimationSystem::of(*s).add(*this);
}

// Resolves the controller's names to indices once, so that advance() compares no strings. Event
// handlers stay installed across the change; a null controller leaves the animator without a
// state.
void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    m_transitions.reset();
    m_values.clear();
    // Bindings are cached by state index, so the same index in the new controller would otherwise
    // keep the old targets.
    m_bindings.clear();
    m_state = -1;
    // Tells a fireEvents() loop still running, when a handler made this call, to stop.
    ++m_generation;
    if (!m_controller) return;
    const AnimatorController& c = *m_controller;

    for (const std::string& problem : c.validate())
        Log::warning(fmt::format("[anim] controller '{}': {}", c.name, problem));

    auto stateIndex = [&](std::string_view name) {
        for (std::size_t i = 0; i < c.states.size(); ++i)
            if (c.states[i].name == name) return int(i);
        return -1;
    };
    auto paramIndex = [&](std::string_view name) {
        for (std::size_t i = 0; i < c.parameters.size(); ++i)
            if (c.parameters[i].name == name) return int(i);
        return -1;
    };
    auto transitions = std::make_shared<std::vector<ResolvedTransition>>();
    for (const AnimatorTransition& t : c.transitions) {
        ResolvedTransition r;
        // -1 stands for any state, but stateIndex() also gives -1 for an unknown name, so the
        // check below looks at t.from again to tell them apart. It also drops a transition with
        // neither conditions nor exit time, which would otherwise be taken whenever its source
        // matched.
        r.from = t.from.empty() ? -1 : stateIndex(t.from);
        r.to = stateIndex(t.to);
        // A transition naming something that does not exist can never be taken (reported above).
        if (r.to < 0 || (!t.from.empty() && r.from < 0) || (t.conditions.empty() && !t.hasExitTime)) continue;
        bool resolved = true;
        // One unknown parameter drops the whole transition, so takeTransition() can index
        // parameters and values without checking.
        for (const AnimatorCondition& cond : t.conditions) {
            const int p = paramIndex(cond.parameter);
            resolved = resolved && p >= 0;
            r.conditions.push_back({p, cond.value});
        }
        if (!resolved) continue;
        r.hasExitTime = t.hasExitTime;
        r.exitTime = t.exitTime;
        r.canTransitionToSelf = t.canTransitionToSelf;
        transitions->push_back(std::move(r));
    }
    m_transitions = std::move(transitions);

    // Runs parallel to c.parameters, one flag each. Triggers start unset whatever their
    // defaultBool says.
    m_values.reserve(c.parameters.size());
    for (const AnimatorParameter& p : c.parameters)
        m_values.push_back(p.type == AnimatorParameterType::Bool && p.defaultBool);

    // An unknown default falls back to the first state. With no states at all m_state stays -1 and
    // advance() returns at once.
    int start = c.defaultState.empty() ? 0 : stateIndex(c.defaultState);
    if (start < 0) start = 0;
    if (!c.states.empty()) enterState(start);
}

// Shared lookup behind the trigger and bool calls. The first parameter with the name decides, so a
// wrong type there is a failure even if a later one would match. Failures are logged once and give
// -1, which setters ignore and getters read as false.
int Animator::parameterIndex(std::string_view name, AnimatorParameterType type, const char* action) const {
    const char* kind = type == AnimatorParameterType::Trigger ? "trigger" : "bool";
    if (!m_controller) {
        warnOnce(std::string("nocontroller"), fmt::format("cannot {} '{}': no controller", action, name));
        return -1;
    }
    const auto& params = m_controller->parameters;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) {
            if (params[i].type == type) return int(i);
            warnOnce(fmt::format("type:{}", name),
                     fmt::format("cannot {} '{}': it is not a {}", action, name, kind));
            return -1;
        }
    warnOnce(fmt::format("param:{}", name), fmt::format("cannot {} '{}': controller '{}' has no such {}",
                                                        action, name, m_controller->name, kind));
    return -1;
}

// The key, not the text, decides what counts as a repeat: setting and then reading an unknown bool
// "Run" share "param:Run", so only the first is logged. This keeps a call made every frame from
// flooding the log.
void Animator::warnOnce(const std::string& key, std::string_view text) const {
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) return;
    m_warned.push_back(key);
    const SceneObject* o = gameObject();
    Log::warning(fmt::format("[anim] Animator on '{}': {}", o ? o->name() : std::string("?"), text));
}

// The trigger stays set over any number of frames until a transition uses it or resetTrigger()
// clears it.
void Animator::setTrigger(std::string_view name) {
    if (const int p = parameterIndex(name, AnimatorParameterType::Trigger, "set trigger"); p >= 0)
        m_values[p] = true;
}

void Animator::resetTrigger(std::string_view name) {
    if (const int p = parameterIndex(name, AnimatorParameterType::Trigger, "reset trigger"); p >= 0)
        m_values[p] = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
    const int p = parameterIndex(name, AnimatorParameterType::Trigger, "read trigger");
    return p >= 0 && m_values[p];
}

void Animator::setBool(std::string_view name, bool value) {
    if (const int p = parameterIndex(name, AnimatorParameterType::Bool, "set bool"); p >= 0)
        m_values[p] = value;
}

bool Animator::getBool(std::string_view name) const {
    const int p = parameterIndex(name, AnimatorParameterType::Bool, "read bool");
    return p >= 0 && m_values[p];
}

bool Animator::hasParameter(std::string_view name) const {
    if (!m_controller) return false;
    return std::any_of(m_controller->parameters.begin(), m_controller->parameters.end(),
                       [&](const AnimatorParameter& p) { return p.name == name; });
}

std::string_view Animator::currentStateName() const {
    if (!m_controller || m_state < 0) return {};
    // The view points into the controller, so it must not outlive it.
    return m_controller->states[std::size_t(m_state)].name;
}

// Counts whole passes of a looping clip, since m_time is not wrapped: 5 seconds into a 2-second
// clip gives 2.5. A clip of no length reads 0 until its first advance and 1 afterwards.
float Animator::normalizedTime() const {
    if (!m_controller || m_state < 0) return 0;
    const float d = m_controller->states[std::size_t(m_state)].clip.duration;
    if (d <= 0) return m_fresh ? 0.0f : 1.0f;
    return float(m_time / d);
}

// Takes effect at once, without conditions, and restarts the state if it is already current.
bool Animator::play(std::string_view state) {
    if (!m_controller) return false;
    for (std::size_t i = 0; i < m_controller->states.size(); ++i)
        if (m_controller->states[i].name == state) {
            enterState(int(i));
            return true;
        }
    warnOnce(fmt::format("state:{}", state), fmt::format("cannot play '{}': no such state", state));
    return false;
}

void Animator::setEventHandler(std::string operation, AnimationEventHandler handler) {
    m_handlers[std::move(operation)] = std::move(handler);
}

void Animator::removeEventHandler(std::string_view operation) {
    if (auto it = m_handlers.find(operation); it != m_handlers.end()) m_handlers.erase(it);
}

// m_fresh marks a state not yet advanced, which lets events at time 0 fire once. The new
// generation makes even re-entering the same state visible to a running fireEvents().
void Animator::enterState(int state) {
    m_state = state;
    m_time = 0;
    m_lastStepFrom = 0;
    m_fresh = true;
    ++m_generation;
}

// Takes the first transition whose exit time and conditions all hold, judging exit times by the
// step the previous advance() made.
bool Animator::takeTransition() {
    const AnimationClip& clip = m_controller->states[std::size_t(m_state)].clip;
    const double d = clip.duration;
    auto exitReached = [&](float exitTime) {
        // With no length to measure, the exit counts as reached after one advance, or at once for
        // an exit time of 0 or less.
        if (d <= 0) return !m_fresh || exitTime <= 0;
        const double to = m_time / d;
        if (!loops(clip)) return to >= exitTime;
        // Looping: the exit point comes round again on every pass (exitTime, exitTime + 1, ...).
        if (m_fresh) return false;
        const double from = m_lastStepFrom / d;
        // An exit point counts only if the last step crossed it. With exitTime 0.75, a step from
        // 1.7 to 1.8 passes gives floor(1.05) + 0.75 = 1.75, which lies past 1.7, so it is taken;
        // the step from 1.8 to 1.9 gives 1.75 again and is not. The comparison with exitTime
        // rejects points before the first one, and the last clause admits an exit time of 0 on the
        // first step.
        const double lastPoint = std::floor(to - exitTime) + exitTime;  // latest exit point at or before `to`
        return lastPoint >= exitTime && (lastPoint > from || (from == 0 && lastPoint == 0));
    };
    if (!m_transitions) return false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const ResolvedTransition& t : *m_transitions) {
            if (pass == 0 ? t.from != -1 : t.from != m_state) continue;
            // Without this, an any-state transition on a bool that stays true would restart its
            // own target at every advance.
            if (pass == 0 && t.to == m_state && !t.canTransitionToSelf) continue;
            bool ok = !t.hasExitTime || exitReached(t.exitTime);
            for (const ResolvedCondition& c : t.conditions) {
                if (!ok) break;
                const bool isTrigger =
                    m_controller->parameters[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger;
                // A trigger only has to be set, its condition's value is ignored; a bool must
                // equal the value.
                ok = isTrigger ? bool(m_values[std::size_t(c.parameter)])
                               : m_values[std::size_t(c.parameter)] == c.value;
            }
            if (!ok) continue;
            // Triggers are used up only by the transition taken, so one whose other conditions
            // fail keeps its trigger for a later frame.
            for (const ResolvedCondition& c : t.conditions)
                if (m_controller->parameters[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                    m_values[std::size_t(c.parameter)] = false;
            enterState(t.to);
            return true;
        }
    }
    return false;
}

void Animator::advance(float dt) {
    if (!m_controller || m_state < 0) return;
    // Hold the controller: a handler may replace it while its clip is being read.
    const auto controller = m_controller;
    takeTransition();

    const AnimatorState& state = controller->states[std::size_t(m_state)];
    // A negative state speed counts as 0. With dt 0.1, m_speed 2 and state speed 0.5 the step is
    // 0.1.
    const double step = double(dt) * m_speed * std::max(0.0f, state.speed);
    const bool fresh = m_fresh;
    const double from = m_time;
    m_lastStepFrom = from;
    // Time and freshness are stored before the events fire, so a handler that calls play() has its
    // reset kept, and applyKeys() then poses the new state at time 0.
    m_time = from + step;
    m_fresh = false;
    fireEvents(from, m_time, fresh);
    // Tested again because a handler may have removed the controller or set one without states.
    if (m_controller && m_state >= 0) applyKeys();
}

void Animator::fireEvents(double from, double to, bool includeFrom) {
    // Keeps the clip and the state name alive while handlers run, even if one replaces the
    // controller.
    const auto controller = m_controller;
    const std::string& stateName = controller->states[std::size_t(m_state)].name;
    const AnimationClip& clip = controller->states[std::size_t(m_state)].clip;
    if (clip.events.empty()) return;

    // Events in time order, ties in list order.
    std::vector<std::size_t> order(clip.events.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clip.events[a].time < clip.events[b].time; });

    const double d = clip.duration;
    long firstPass = 0, lastPass = 0;
    // Starts one pass early so that an event at or beyond the clip's end, which belongs to the
    // previous pass, is still found. For a 1-second clip stepping from 1.9 to 2.2, passes 0 to 2
    // put an event at 0.1 on 0.1, 1.1 and 2.1, and only the last lies in the step. Passes beyond
    // the cap fire no events.
    if (loops(clip)) {
        firstPass = std::max(0L, long(std::floor(from / d)) - 1);
        lastPass = std::min(long(std::floor(to / d)), firstPass + MaxPassesPerAdvance);
    }
    const unsigned generation = m_generation;
    for (long pass = firstPass; pass <= lastPass; ++pass)
        for (std::size_t i : order) {
            const AnimationEvent& e = clip.events[i];
            const double at = double(pass) * d + e.time;
            // The step excludes its start and includes its end, so an event exactly on the border
            // of two steps fires in the first alone. includeFrom opens the start for a state's
            // first advance.
            if (at > to || at < from || (at == from && !includeFrom)) continue;
            dispatch(e, stateName);
            // A handler that changed the state, the controller or the object's activity ends this pass.
            if (m_generation != generation || !isActiveAndEnabled()) return;
        }
}

void Animator::dispatch(const AnimationEvent& event, std::string_view stateName) {
    SceneObject* object = gameObject();
    if (!object) return;
    const AnimationEventArg arg{*this, *object, event, stateName};
    // The animator's own handler comes first and ends the search, even when the stored function is
    // empty. The dispatchers after it can decline by returning false, which passes the event on.
    if (auto it = m_handlers.find(event.operation); it != m_handlers.end()) {
        const AnimationEventHandler handler = it->second;  // copy: it may remove itself
        if (handler) handler(arg);
        return;
    }
    if (m_dispatcher) {
        const AnimationEventDispatcher dispatcher = m_dispatcher;
        if (dispatcher(event.operation, arg)) return;
    }
    const auto& fallback = engine::AnimationSystem::of(object->scene()).defaultDispatcher();
    if (fallback) {
        const AnimationEventDispatcher dispatcher = fallback;
        if (dispatcher(event.operation, arg)) return;
    }
    warnOnce(fmt::format("event:{}", event.operation),
             fmt::format("event '{}' of state '{}' has no receiver", event.operation, stateName));
}

void Animator::applyKeys() {
    SceneObject* self = gameObject();
    if (!self) return;
    const AnimatorState& state = m_controller->states[std::size_t(m_state)];
    const AnimationClip& clip = state.clip;
    // Paths are looked up once per state, not per frame. One that is not found stays unbound until
    // another state has been posed or the controller is set again.
    if (m_bindings.state != m_state) {
        m_bindings.state = m_state;
        m_bindings.targets.clear();
        for (const AnimationTrack& track : clip.tracks) {
            SceneObject* target = resolvePath(*self, track.path);
            if (!target)
                warnOnce(fmt::format("path:{}", track.path),
                         fmt::format("state '{}' animates '{}', which is not found", state.name, track.path));
            // Added even when null, so that targets[i] keeps matching tracks[i].
            m_bindings.targets.emplace_back(target);
        }
        m_bindings.markedHierarchy = engine::hierarchyVersion(self->scene()) + 1;  // not worked out yet
    }
    // Reparenting can change which target lies under which, so the marked list is rebuilt whenever
    // the hierarchy version moves.
    if (const std::uint64_t hierarchy = engine::hierarchyVersion(self->scene());
        m_bindings.markedHierarchy != hierarchy) {
        m_bindings.markedHierarchy = hierarchy;
        m_bindings.marked.clear();
        auto bound = [&](const SceneObject* o) {
            for (const auto& t : m_bindings.targets)
                if (t.get() == o) return true;
            return false;
        };
        for (const auto& ref : m_bindings.targets) {
            SceneObject* target = ref.get();
            if (!target) continue;
            // Only the topmost targets are kept: with tracks for Body, Body/Arm and Leg, the list
            // is Body and Leg. The second check drops a target that two tracks share.
            bool covered = false;
            for (const SceneObject* up = target->parent(); up && !covered; up = up->parent())
                covered = bound(up);
            for (const auto& m : m_bindings.marked) covered = covered || m.get() == target;
            if (!covered) m_bindings.marked.emplace_back(target);
        }
    }
    float t = float(m_time);
    // A looping clip wraps, so 5 seconds into a 2-second clip samples at 1; any other clip holds
    // its end pose.
    if (loops(clip))
        t = float(std::fmod(m_time, double(clip.duration)));
    else
        t = std::min(t, clip.duration);
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        SceneObject* target = m_bindings.targets[i].get();
        if (!target) continue;
        const AnimationTrack& track = clip.tracks[i];
        // sample() needs a key, so an empty channel skips it and is passed on as null below.
        const Vector3 position = track.positions.empty() ? Vector3{} : sample(track.positions, t);
        const Quaternion rotation = track.rotations.empty() ? Quaternion{} : sample(track.rotations, t);
        engine::SceneAccess::setLocalPoseUnmarked(target->transform(),
                                                  track.positions.empty() ? nullptr : &position,
                                                  track.rotations.empty() ? nullptr : &rotation);
    }
    // Marking waits until every pose is written, so each topmost target is marked once per advance
    // however many tracks lie beneath it.
    for (const auto& ref : m_bindings.marked)
        if (SceneObject* target = ref.get()) engine::SceneAccess::markPoseChanged(target->transform());
}

}  // namespace platform
