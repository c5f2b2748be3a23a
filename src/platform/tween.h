// Tweens: animate a scene object's pose or any value over a duration of game time with an easing curve.
//
//   tween = Tween::scale(*gameObject(), maxScale, BornDuration);
//   co_await waitForTween(tween);
//   Tween::moveY(camera, y + 8, 2.0f).onComplete([this] { ... });
//   Tween::killAll(tween.target());   // stops without completing; no callbacks run
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/math.h"
#include "platform/routine.h"

namespace platform {

class SceneObject;
class Tracked;

/// Easing curves: progress in [0, 1] mapped to eased progress (0 at 0 and 1 at 1 for every kind).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Easing given to a tween that sets none.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// Eased progress of `ease` at t (t is clamped to [0, 1]).
float evaluateEase(Ease ease, float t);
/// Name of an easing kind as design data writes it ("Linear", "OutQuad", ...).
std::string_view easeName(Ease ease);
/// Easing kind for a design-data name; empty when the name is unknown.
std::optional<Ease> easeFromName(std::string_view name);

namespace detail {
struct TweenState;
}

/// Handle to a started tween; reads as inactive once the tween completed, was killed or lost its target.
class Tween {
  public:
    /// No tween.
    Tween() = default;

    /// Tweens the object's world position.
    static Tween move(SceneObject& object, Vector3 to, float duration);
    /// Tweens the object's world x only.
    static Tween moveX(SceneObject& object, float to, float duration);
    /// Tweens the object's world y (height) only.
    static Tween moveY(SceneObject& object, float to, float duration);
    /// Tweens the object's world z only.
    static Tween moveZ(SceneObject& object, float to, float duration);
    /// Tweens the object's local position.
    static Tween localMove(SceneObject& object, Vector3 to, float duration);
    /// Tweens the object's local x only.
    static Tween localMoveX(SceneObject& object, float to, float duration);
    /// Tweens the object's local y only.
    static Tween localMoveY(SceneObject& object, float to, float duration);
    /// Tweens the object's local z only.
    static Tween localMoveZ(SceneObject& object, float to, float duration);
    /// Tweens the object's world rotation to Euler angles (degrees), each axis turning the shortest way.
    static Tween rotate(SceneObject& object, Vector3 toEuler, float duration);
    /// Tweens the object's local scale.
    static Tween scale(SceneObject& object, Vector3 to, float duration);
    /// Tweens the object's local scale to a uniform value.
    static Tween scale(SceneObject& object, float to, float duration);
    /// Tweens a float from `get()` (read now) to `end` through `set`; `owner` groups it for killAll and,
    /// once destroyed, stops it silently.
    static Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                    const Tracked* owner = nullptr);
    /// Tweens a 3-float value from `get()` (read now) to `end` through `set`; `owner` as above.
    static Tween to(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                    float duration, const Tracked* owner = nullptr);

    /// Kills every running tween whose target is `target`, without completing them; returns how many.
    static int killAll(const Tracked* target);

    /// True while the tween runs (neither completed, killed, nor stopped by a destroyed target).
    bool active() const;
    /// True once the tween ran to its end.
    bool completed() const;
    /// True when this handle refers to a tween at all.
    bool valid() const { return static_cast<bool>(m_state); }
    /// The animated object (or the owner of a value tween) while it exists; null otherwise.
    Tracked* target() const;
    /// Stops the tween where it is, without completing it; no callbacks run.
    void kill();

    /// Calls `fn` after every step that wrote a value, the last one included.
    Tween& onUpdate(std::function<void()> fn);
    /// Calls `fn` once, after the final value was written.
    Tween& onComplete(std::function<void()> fn);
    /// Sets the easing curve (quadratic out unless set).
    Tween& setEase(Ease ease);
    /// Duration in seconds of game time.
    float duration() const;
    /// Game time elapsed since the tween started, clamped to its duration.
    float elapsed() const;

    /// Same tween.
    bool operator==(const Tween& o) const { return m_state == o.m_state; }
    /// Engine internals.
    explicit Tween(std::shared_ptr<detail::TweenState> s) : m_state(std::move(s)) {}
    /// Engine internals.
    const std::shared_ptr<detail::TweenState>& state() const { return m_state; }

  private:
    std::shared_ptr<detail::TweenState> m_state;
};

/// A routine wait that ends when the tween completes or is killed (at once for no tween).
inline WaitUntil waitForTween(Tween tween) {
    return WaitUntil{[tween] { return !tween.active(); }};
}

}  // namespace platform
