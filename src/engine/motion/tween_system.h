// The tweens of one scene: every running tween, advanced once per frame by game (scaled) time.
#pragma once

#include "engine/scene/frame_systems.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/tween.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

namespace platform::detail {

/// What a tween writes.
enum class TweenProperty : std::uint8_t {
    Position,
    PositionX,
    PositionY,
    PositionZ,
    LocalPosition,
    LocalX,
    LocalY,
    LocalZ,
    Rotation,
    LocalScale,
    Float,
    Vector,
};

/// Book-keeping of one tween; shared by the system and every handle to it.
struct TweenState {
    TweenProperty property = TweenProperty::Float;
    Ref<SceneObject> object;  // object tweens
    Ref<Tracked> owner;       // value tweens with an owner
    bool hasOwner = false;
    const Tracked* identity = nullptr;  // what killAll compares against; never dereferenced
    Vector3 from, to;                   // single-coordinate and float tweens use x
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vector3()> getVector;
    std::function<void(Vector3)> setVector;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    Ease ease = DefaultEase;
    float duration = 0;
    double elapsed = 0;
    bool killed = false;
    bool completed = false;
    bool finished() const { return killed || completed; }
};

}  // namespace platform::detail

namespace engine {

/// Runs the tweens of one scene in the order they were made, so a later tween on a target writes last.
class TweenSystem final : public FrameAdvanceSystem {
  public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The scene's TweenSystem, made on first use.
    static TweenSystem& of(platform::Scene& scene);
    /// Frame step 6: moves every running tween on by dt seconds of game time.
    void advance(float dt) override;
    /// Takes a new tween into the run; it first moves at the next advance.
    platform::Tween add(std::shared_ptr<platform::detail::TweenState> state);
    /// Kills this scene's running tweens of `target` without completing them; returns how many.
    int killAll(const platform::Tracked* target);
    /// Kills the running tweens of `target` in the scene being run.
    static int killAllInCurrentScene(const platform::Tracked* target);
    /// Tweens still running.
    std::size_t activeCount() const;

  private:
    void step(platform::detail::TweenState& s, float dt);

    std::vector<std::shared_ptr<platform::detail::TweenState>> m_tweens;
    bool m_advancing = false;
};

}  // namespace engine
