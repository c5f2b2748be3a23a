// Character animation: controllers (parameters, states with clips, transitions) shared by the animators
// that play them, keyframes on child objects and animation events that call named operations.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace engine {
class AnimationSystem;
}

namespace platform {

/// Kind of an animator parameter.
enum class AnimatorParameterType {
    /// Set by name, stays set until a transition that tests it fires (which consumes it) or it is reset.
    Trigger,
    /// A named on/off value.
    Bool,
};

/// One parameter of a controller.
struct AnimatorParameter {
    /// Name used by setTrigger / setBool and by transition conditions.
    std::string name;
    /// Trigger or bool.
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    /// Start value of a bool.
    bool defaultBool = false;
};

/// A local position at a clip time.
struct PositionKey {
    /// Seconds from the clip start.
    float time = 0;
    /// Local position of the animated object.
    Vector3 value;
};

/// A local rotation at a clip time.
struct RotationKey {
    /// Seconds from the clip start.
    float time = 0;
    /// Local rotation of the animated object.
    Quaternion value;
};

/// Keyframes of one object under the animator's object.
struct AnimationTrack {
    /// Path from the animator's object: "" is the object itself, "a/b" a descendant, ".." its parent.
    std::string path;
    /// Local position keys in time order; empty leaves the position alone.
    std::vector<PositionKey> positions;
    /// Local rotation keys in time order; empty leaves the rotation alone.
    std::vector<RotationKey> rotations;
};

/// A named operation called when the clip passes a time.
struct AnimationEvent {
    /// Seconds from the clip start, in [0, duration].
    float time = 0;
    /// Name of the operation to call on the animator's object.
    std::string operation;
    /// Optional string argument.
    std::string stringParameter;
    /// Optional float argument.
    float floatParameter = 0;
    /// Optional int argument.
    int intParameter = 0;
};

/// Keyframes and events over a duration.
struct AnimationClip {
    /// Clip name (for messages and the state dump).
    std::string name;
    /// Length in seconds; 0 makes a clip that is complete as soon as it starts.
    float duration = 1;
    /// Starts over at the end (events fire again on every pass).
    bool loop = false;
    /// Animated objects.
    std::vector<AnimationTrack> tracks;
    /// Events, fired in time order.
    std::vector<AnimationEvent> events;
};

/// A state of the controller: one clip played at a speed.
struct AnimatorState {
    /// State name (unique within the controller).
    std::string name;
    /// The clip this state plays.
    AnimationClip clip;
    /// Playback speed factor of this state.
    float speed = 1;
};

/// A condition of a transition: a trigger that is set, or a bool equal to `value`.
struct AnimatorCondition {
    /// Parameter tested; its type decides the kind of test.
    std::string parameter;
    /// For a bool: the value it must have. Ignored for a trigger (the trigger must be set).
    bool value = true;
};

/// A move from one state (or from any state) to another.
struct AnimatorTransition {
    /// Source state name; empty means any state.
    std::string from;
    /// Destination state name.
    std::string to;
    /// Every condition must hold; the triggers among them are consumed when the transition fires.
    std::vector<AnimatorCondition> conditions;
    /// When set, the transition also waits for the source clip's normalized time to reach `exitTime`.
    bool hasExitTime = false;
    /// Normalized time of the source clip (1 = its end). Looping clips reach it again on every pass.
    float exitTime = 1;
    /// For any-state transitions: may fire while already in the destination state (restarting it).
    bool canTransitionToSelf = false;
};

/// A controller definition, usually made once and shared by every animator that plays it.
struct AnimatorController {
    /// Controller name (for messages).
    std::string name;
    /// Triggers and bools.
    std::vector<AnimatorParameter> parameters;
    /// States; the first one is the default unless `defaultState` names another.
    std::vector<AnimatorState> states;
    /// Name of the state entered at the start; empty means the first state.
    std::string defaultState;
    /// Any-state transitions are tested first, then the current state's, each in list order.
    std::vector<AnimatorTransition> transitions;

    /// Problems found in the definition (unknown names, bad times), one message each; empty when sound.
    std::vector<std::string> validate() const;
};

class Animator;

/// What an animation event handler receives.
struct AnimationEventArg {
    /// The animator that played the clip.
    Animator& animator;
    /// The animator's object; operations are looked up on its components.
    SceneObject& object;
    /// The event as written in the clip.
    const AnimationEvent& event;
    /// State whose clip raised it.
    std::string_view state;
};

/// Handles one named operation.
using AnimationEventHandler = std::function<void(const AnimationEventArg&)>;
/// Routes any operation by name; returns false when nothing on the object takes it.
using AnimationEventDispatcher = std::function<bool(std::string_view operation, const AnimationEventArg&)>;

/// Plays a controller on its object: parameters, the current state, keyframes and events. The animation
/// step of the frame advances it once per frame by the scaled delta time.
/// Handlers are copied with the animator when a template is instantiated: reach components through the
/// argument's object, never through pointers captured in the handler.
class Animator final : public ComponentOf<Animator> {
  public:
    static constexpr std::string_view TypeName = "Animator";

    /// The controller played (null when none).
    const std::shared_ptr<const AnimatorController>& controller() const { return m_controller; }
    /// Plays a controller from its default state, parameters at their start values; problems are logged.
    void setController(std::shared_ptr<const AnimatorController> controller);

    /// Sets a trigger; it stays set until a transition consumes it or it is reset.
    void setTrigger(std::string_view name);
    /// Clears a trigger.
    void resetTrigger(std::string_view name);
    /// True while a trigger is set.
    bool isTriggerSet(std::string_view name) const;
    /// Sets a bool parameter.
    void setBool(std::string_view name, bool value);
    /// Value of a bool parameter (false when unknown).
    bool getBool(std::string_view name) const;
    /// True when the controller has a parameter of that name.
    bool hasParameter(std::string_view name) const;

    /// Name of the current state (empty without a controller).
    std::string_view currentStateName() const;
    /// True when the current state has this name.
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    /// Seconds played in the current state (speed applied); keeps growing after a clip's end.
    float stateTime() const { return float(m_time); }
    /// Time in the current state over its clip duration: 1 at the first end, 2.5 halfway through a third
    /// pass.
    float normalizedTime() const;
    /// Enters a state at its start, whatever the transitions say; false when there is no such state.
    bool play(std::string_view state);

    /// Playback speed factor of the whole animator.
    float speed() const { return m_speed; }
    /// Sets the playback speed factor (negative values count as 0).
    void setSpeed(float speed) { m_speed = speed < 0 ? 0 : speed; }

    /// Adds (or replaces) the handler of one operation; tried before the dispatchers.
    void setEventHandler(std::string operation, AnimationEventHandler handler);
    /// Removes the handler of one operation.
    void removeEventHandler(std::string_view operation);
    /// Routes the operations that have no handler of their own (before the scene's default dispatcher).
    void setEventDispatcher(AnimationEventDispatcher dispatcher) { m_dispatcher = std::move(dispatcher); }

    /// Joins the scene's animation step.
    void onAwake() override;

  private:
    friend class engine::AnimationSystem;

    // Resolved form of the shared controller: indices instead of names.
    struct ResolvedCondition {
        int parameter = -1;
        bool value = true;
    };
    struct ResolvedTransition {
        int from = -1;  // -1: any state
        int to = -1;
        std::vector<ResolvedCondition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
        bool canTransitionToSelf = false;
    };
    // Objects a state's tracks write to; rebuilt (never copied) so copies find their own children.
    struct Bindings {
        Bindings() = default;
        Bindings(const Bindings&) {}
        Bindings& operator=(const Bindings&) { return *this; }
        void clear() {
            state = -1;
            targets.clear();
            marked.clear();
        }
        int state = -1;
        std::vector<Ref<SceneObject>> targets;
        // The targets to mark moved after the keys are written: each once, and none below another
        // (a parent's mark reaches its children). Worked out again when any object changes parent.
        std::vector<Ref<SceneObject>> marked;
        std::uint64_t markedHierarchy = 0;
    };

    void advance(float dt);
    bool takeTransition();
    void enterState(int state);
    void fireEvents(double from, double to, bool includeFrom);
    void applyKeys();
    void dispatch(const AnimationEvent& event, std::string_view state);
    int parameterIndex(std::string_view name, AnimatorParameterType type, const char* action) const;
    void warnOnce(const std::string& key, std::string_view text) const;

    std::shared_ptr<const AnimatorController> m_controller;
    // Worked out once per controller and shared by the copies made of this animator.
    std::shared_ptr<const std::vector<ResolvedTransition>> m_transitions;
    std::vector<bool> m_values;  // one per parameter: trigger set / bool value
    int m_state = -1;
    double m_time = 0;          // double: a looping state may run for hours
    bool m_fresh = true;        // no advance yet in this state: time 0 still to be passed
    double m_lastStepFrom = 0;  // the last advance covered (m_lastStepFrom, m_time]
    float m_speed = 1;
    unsigned m_generation = 0;  // moves on at every state entry or controller change
    std::map<std::string, AnimationEventHandler, std::less<>> m_handlers;
    AnimationEventDispatcher m_dispatcher;
    Bindings m_bindings;
    mutable std::vector<std::string> m_warned;
};

}  // namespace platform
