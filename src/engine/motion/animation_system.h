// The scene's animation step: advances every animator once per frame and is where the data layer
// installs the dispatcher that binds animation events to component operations by name.
#pragma once

#include "engine/scene/frame_systems.h"

#include <cstddef>
#include <vector>

#include "platform/animation.h"
#include "platform/handle.h"

namespace platform {
class Scene;
}

namespace engine {

/// Per-scene system driven by the frame loop (step 7).
class AnimationSystem final : public FrameAdvanceSystem {
  public:
    /// The scene's AnimationSystem, made on first use.
    static AnimationSystem& of(platform::Scene& scene);

    /// Frame-loop step: advances every active, enabled animator by dt (scaled game time), in the order
    /// the animators were created; animators created during the step start on the next one.
    void advance(float dt) override;

    /// Adds an animator to the step (the animator does this itself when it is created).
    void add(platform::Animator& animator);
    /// Number of animators still alive in the step.
    std::size_t animatorCount() const;

    /// Fallback for events that no animator-level handler takes (the data layer's registry lookup).
    void setDefaultDispatcher(platform::AnimationEventDispatcher dispatcher) {
        m_default = std::move(dispatcher);
    }
    /// The fallback dispatcher (may be empty).
    const platform::AnimationEventDispatcher& defaultDispatcher() const { return m_default; }

  private:
    std::vector<platform::Ref<platform::Animator>> m_animators;
    platform::AnimationEventDispatcher m_default;
};

}  // namespace engine
